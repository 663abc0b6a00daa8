// The hand-over socket: the folder it lies in, the user at either end,
// connections that never deliver, and hand-overs longer than one message
// or than the main window's hand-over box takes.

#include "editor/shell/tests/StartupTestSupport.h"
#include "common/testsupport/TestSupport.h"

#include "editor/shell/CommandLine.h"
#include "editor/shell/SingleInstance.h"
#include "editor/shell/Start.h"

#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QLocalServer>
#include <QLocalSocket>
#include <QTemporaryDir>
#include <QThread>
#include <QtEndian>

#include <chrono>
#include <future>
#include <memory>
#include <optional>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// Sets (or with a null value unsets) an environment variable while it lives.
class ScopedEnvironment {
public:
    // Keeps the old value and whether the variable was set at all, so the destructor can tell an
    // empty value from an unset variable and restore the right one.
    ScopedEnvironment(const char* name, const QString& value) : m_name(name), m_old(qgetenv(name)), m_had(qEnvironmentVariableIsSet(name))
    {
        // A null QString unsets the variable. An empty but non-null one sets it to an empty value.
        if (value.isNull())
            qunsetenv(name);
        else
            qputenv(name, QFile::encodeName(value));
    }
    // Puts back the value found at construction, or unsets the variable if it was unset then.
    ~ScopedEnvironment()
    {
        if (m_had)
            qputenv(m_name, m_old);
        else
            qunsetenv(m_name);
    }
    // Copying is forbidden because each copy would restore the variable when destroyed.
    ScopedEnvironment(const ScopedEnvironment&) = delete;
    ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;

private:
    // Only the pointer is kept, so the name must outlive the object. The string literals passed
    // here do.
    const char* m_name;
    QByteArray m_old;
    bool m_had;
};

// lstat does not follow a symbolic link, so a link reports its own mode and not its target's. The
// 07777 mask keeps the permission, setuid, setgid and sticky bits and drops the file type. A
// missing path gives 0, the same as mode 0.
mode_t modeOf(const QString& path)
{
    struct stat info {};
    return ::lstat(QFile::encodeName(path).constData(), &info) == 0 ? (info.st_mode & 07777) : 0;
}

bool makeFolder(const QString& path, mode_t mode)
{
    // mkpath also succeeds when the folder already exists. chmod then sets the exact mode whatever
    // the umask, so asking for 0755 under umask 077 still gives 0755.
    return QDir().mkpath(path) && ::chmod(QFile::encodeName(path).constData(), mode) == 0;
}

class HandOverSocketTest : public StartupTest {
protected:
    // Builds a private runtime folder (0700) and a shared tmp folder (0755) under a fresh
    // temporary folder, then points XDG_RUNTIME_DIR and TMPDIR at them. For uid 1000, fallback is
    // tmp/tledt56-1000.
    void SetUp() override
    {
        StartupTest::SetUp();
        ASSERT_TRUE(m_base.isValid());
        runtime = m_base.filePath(QStringLiteral("runtime"));
        temporary = m_base.filePath(QStringLiteral("tmp"));
        ASSERT_TRUE(makeFolder(runtime, 0700));
        ASSERT_TRUE(makeFolder(temporary, 0755));
        fallback = temporary + QStringLiteral("/tledt56-") + QString::number(getuid());
        m_runtimeVariable = std::make_unique<ScopedEnvironment>("XDG_RUNTIME_DIR", runtime);
        m_tmpVariable = std::make_unique<ScopedEnvironment>("TMPDIR", temporary);
    }
    void TearDown() override
    {
        // Drops the reader installed by strangerAtTheOtherEnd, so later tests see the real peer
        // user again.
        SingleInstance::SetPeerUserReader({});
        m_runtimeVariable.reset();
        m_tmpVariable.reset();
        StartupTest::TearDown();
    }
    void setRuntime(const QString& folder)
    {
        // Order matters. If the new object were built first, it would record the changed value as
        // the old one. The old object's destructor would then run last and put back the original
        // value over the new setting.
        m_runtimeVariable.reset(); // gives the variable back first
        m_runtimeVariable = std::make_unique<ScopedEnvironment>("XDG_RUNTIME_DIR", folder);
    }

    // Runs work on a thread of its own while this thread serves the socket.
    template <typename Work>
    static auto whileServing(Work work) -> decltype(work())
    {
        // std::launch::async forces a new thread. This thread pumps the Qt event loop in slices of
        // at most 20 ms, so a SingleInstance living here can accept and answer. get() rethrows any
        // exception from work.
        auto result = std::async(std::launch::async, std::move(work));
        while (result.wait_for(std::chrono::milliseconds(0)) != std::future_status::ready) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
            QThread::msleep(1);
        }
        return result.get();
    }
    static SingleInstance::SendResult send(const QString& text, int ackMs = 10000)
    {
        // ackMs is passed as the last argument. The short value in the late-sender test makes the
        // sender give up before the first copy answers.
        return whileServing([text, ackMs] { return SingleInstance::SendHandOver(text, 2000, ackMs); });
    }
    static void strangerAtTheOtherEnd()
    {
        // For any socket descriptor, the reader reports the uid one above the test's own, so
        // either end sees a peer of another user.
        SingleInstance::SetPeerUserReader([](qintptr) { return std::optional<uid_t>(getuid() + 1); });
    }

    QString runtime;
    QString temporary;
    QString fallback;

private:
    QTemporaryDir m_base;
    std::unique_ptr<ScopedEnvironment> m_runtimeVariable;
    std::unique_ptr<ScopedEnvironment> m_tmpVariable;
};

TEST_F(HandOverSocketTest, TheRuntimeFolderServesOnlyWhenItIsPrivate)
{
    // Only a 0700 folder named directly is used. Read or write bits for others, an unset variable,
    // or a symbolic link to a private folder send ServerName to the fallback folder instead.
    enum class Runtime { Private, ReadableByAll, WritableByAll, Unset, LinkToPrivate };
    const struct {
        Runtime runtime;
        bool used;
    } cases[] = {
        {Runtime::Private, true},
        {Runtime::ReadableByAll, false},
        {Runtime::WritableByAll, false},
        {Runtime::Unset, false},
        {Runtime::LinkToPrivate, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.runtime));
        QString folder = runtime;
        switch (c.runtime) {
        case Runtime::Private: ASSERT_EQ(::chmod(QFile::encodeName(runtime).constData(), 0700), 0); break;
        case Runtime::ReadableByAll: ASSERT_EQ(::chmod(QFile::encodeName(runtime).constData(), 0755), 0); break;
        case Runtime::WritableByAll: ASSERT_EQ(::chmod(QFile::encodeName(runtime).constData(), 0777), 0); break;
        case Runtime::Unset: folder = QString(); break;
        case Runtime::LinkToPrivate:
            ASSERT_EQ(::chmod(QFile::encodeName(runtime).constData(), 0700), 0);
            folder = runtime + QStringLiteral("-link");
            // QFile::link fails when the name already exists, so any entry there is removed first.
            QFile::remove(folder);
            ASSERT_TRUE(QFile::link(runtime, folder));
            break;
        }
        setRuntime(folder);
        const QString name = SingleInstance::ServerName();
        // Only the socket's folder is compared, not its file name.
        EXPECT_EQ(QFileInfo(name).path().toStdString(), (c.used ? runtime : fallback).toStdString());
    }
}

TEST_F(HandOverSocketTest, TheFallbackFolderIsTheUsersOwnOrNone)
{
    setRuntime(QString());
    // With no runtime folder, the fallback is accepted only when absent (it is then created with
    // mode 0700) or when it is a real 0700 directory. Any group or other bit (0755, 0750, 0701), a
    // symbolic link, or a plain file makes ServerName return an empty string.
    enum class Found { Nothing, Private, ReadableByAll, ReadableByGroup, EnterableByOthers, LinkToPrivate, File };
    const struct {
        Found found;
        bool safe;
    } cases[] = {
        {Found::Nothing, true},
        {Found::Private, true},
        {Found::ReadableByAll, false},
        {Found::ReadableByGroup, false},
        {Found::EnterableByOthers, false},
        {Found::LinkToPrivate, false},
        {Found::File, false},
    };
    const QString elsewhere = temporary + QStringLiteral("/elsewhere");
    ASSERT_TRUE(makeFolder(elsewhere, 0700));
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.found));
        // Each case starts with nothing at fallback. QFile::remove takes a file or link, and
        // removeRecursively takes a folder.
        QFile::remove(fallback);
        QDir(fallback).removeRecursively();
        switch (c.found) {
        case Found::Nothing: break;
        case Found::Private: ASSERT_TRUE(makeFolder(fallback, 0700)); break;
        case Found::ReadableByAll: ASSERT_TRUE(makeFolder(fallback, 0755)); break;
        case Found::ReadableByGroup: ASSERT_TRUE(makeFolder(fallback, 0750)); break;
        case Found::EnterableByOthers: ASSERT_TRUE(makeFolder(fallback, 0701)); break;
        case Found::LinkToPrivate: ASSERT_TRUE(QFile::link(elsewhere, fallback)); break;
        case Found::File: {
            QFile file(fallback);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            break;
        }
        }
        // Taken before ServerName so the test can show that an unsafe entry keeps its mode. For
        // Nothing, modeOf gives 0.
        const mode_t before = modeOf(fallback);

        const QString name = SingleInstance::ServerName();
        if (c.safe) {
            EXPECT_EQ(QFileInfo(name).path().toStdString(), fallback.toStdString());
            EXPECT_EQ(modeOf(fallback), mode_t(0700));
            continue;
        }
        EXPECT_EQ(name.toStdString(), "");
        EXPECT_EQ(modeOf(fallback), before) << "a folder found unsafe is left as it is";
        // No copy listens there, and a second copy does not send there.
        SingleInstance first;
        EXPECT_EQ(first.Listen(), SingleInstance::ListenResult::Failed);
        EXPECT_FALSE(SingleInstance::AnotherCopyListens(100));
        EXPECT_EQ(SingleInstance::SendHandOver(QStringLiteral("/r/a.tlp"), 100, 100), SingleInstance::SendResult::NoFirstCopy);
        // The link's target stays empty, so no socket or other entry was made through the link.
        EXPECT_TRUE(QDir(elsewhere).isEmpty(QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot));
    }

    // A folder of another user is not the user's own.
    ASSERT_TRUE(makeFolder(elsewhere, 0700));
    EXPECT_TRUE(SingleInstance::IsPrivateFolder(elsewhere, getuid()));
    // IsPrivateFolder compares the folder's owner with the uid given, so uid+1 stands for another
    // user.
    EXPECT_FALSE(SingleInstance::IsPrivateFolder(elsewhere, getuid() + 1));
}

TEST_F(HandOverSocketTest, HandOverThroughTheFallbackFolder)
{
    setRuntime(QString());
    SingleInstance first;
    ASSERT_EQ(first.Listen(), SingleInstance::ListenResult::First);
    EXPECT_EQ(QFileInfo(SingleInstance::ServerName()).path().toStdString(), fallback.toStdString());
    EXPECT_TRUE(QFileInfo::exists(SingleInstance::ServerName()));
    EXPECT_EQ(modeOf(fallback), mode_t(0700));

    SingleInstance second;
    // A second Listen on the same name reports SecondCopy and does not take the socket over. The
    // sent text then shows up in Pending as one unchanged entry.
    EXPECT_EQ(second.Listen(), SingleInstance::ListenResult::SecondCopy);
    EXPECT_EQ(send(QStringLiteral("/r/a.tlp|/r/b.tlp")), SingleInstance::SendResult::Delivered);
    EXPECT_EQ(first.Pending(), QStringList{QStringLiteral("/r/a.tlp|/r/b.tlp")});
}

TEST_F(HandOverSocketTest, TheSecondCopySendsNothingToAListenerOfAnotherUser)
{
    // A listener that checks nobody, as another user's would be.
    QLocalServer stranger;
    // A plain QLocalServer checks no peer. Since the reader reports another uid, the sender must
    // stop before writing any text, and the 100 ms sleep gives any bytes time to arrive.
    ASSERT_TRUE(stranger.listen(SingleInstance::ServerName()));
    strangerAtTheOtherEnd();

    EXPECT_EQ(send(QStringLiteral("/home/u/secret.tlp"), 2000), SingleInstance::SendResult::OtherUser);
    QByteArray received;
    Sleep(100);
    while (QLocalSocket* socket = stranger.nextPendingConnection())
        received += socket->readAll();
    EXPECT_TRUE(received.isEmpty()) << received.toStdString();

    // Start: nothing delivered, so the second copy opens the files itself.
    QStringList notDelivered;
    // The result is false, and notDelivered holds the names decoded. The leading ">" is dropped
    // and "%7C" becomes "|".
    EXPECT_FALSE(whileServing([&] { return Start::HandOverToFirstCopy(QStringLiteral(">/r/a.tlp|/r/x%7Cb.tlp"), notDelivered); }));
    EXPECT_EQ(notDelivered, QStringList({"/r/a.tlp", "/r/x|b.tlp"}));
}

TEST_F(HandOverSocketTest, TheFirstCopyTakesNothingFromAPeerOfAnotherUser)
{
    SingleInstance first;
    ASSERT_EQ(first.Listen(), SingleInstance::ListenResult::First);
    strangerAtTheOtherEnd();

    QLocalSocket peer;
    peer.connectToServer(SingleInstance::ServerName());
    ASSERT_TRUE(peer.waitForConnected(2000));
    const QByteArray text = "/r/a.tlp";
    // The frame is a 4-byte big-endian length, 8 for "/r/a.tlp", followed by the text bytes.
    QByteArray frame(4, '\0');
    qToBigEndian<qint32>(qint32(text.size()), frame.data());
    peer.write(frame + text);
    peer.flush();
    // The first copy drops the foreign peer, which puts the client into UnconnectedState. It
    // stores no text and keeps no waiting connection.
    EXPECT_TRUE(waitFor([&] { return peer.state() == QLocalSocket::UnconnectedState; }, testsupport::PatienceMs));
    EXPECT_TRUE(first.Pending().isEmpty());
    EXPECT_EQ(first.WaitingConnections(), 0);
}

TEST_F(HandOverSocketTest, ConnectionsThatDeliverNothingAreClosedAndBounded)
{
    SingleInstance first;
    // Idle connections are dropped after 1500 ms.
    first.SetConnectionTimeout(1500);
    ASSERT_EQ(first.Listen(), SingleInstance::ListenResult::First);

    // Opens 36 more connections than the bound, none of which ever write. Up to MaxConnections
    // wait and the 36 beyond are closed at once.
    constexpr int Idle = SingleInstance::MaxConnections + 36;
    std::vector<std::unique_ptr<QLocalSocket>> idle;
    for (int i = 0; i < Idle; ++i) {
        idle.push_back(std::make_unique<QLocalSocket>());
        idle.back()->connectToServer(SingleInstance::ServerName());
    }
    const auto closed = [&] {
        return int(std::count_if(idle.begin(), idle.end(),
                                 [](const auto& s) { return s->state() == QLocalSocket::UnconnectedState; }));
    };
    // Those beyond the bound are closed at once, the others wait.
    EXPECT_TRUE(waitFor([&] { return first.WaitingConnections() == SingleInstance::MaxConnections && closed() == Idle - SingleInstance::MaxConnections; }, 1000))
        << first.WaitingConnections() << " waiting, " << closed() << " closed";
    // Until their time is up.
    EXPECT_TRUE(waitFor([&] { return closed() == Idle; }, testsupport::PatienceMs)) << closed() << " closed";
    // Once their timeout passes, every waiting connection is dropped, so the count is back to 0.
    EXPECT_EQ(first.WaitingConnections(), 0);

    // The first copy still takes hand-overs.
    EXPECT_TRUE(first.IsListening());
    EXPECT_EQ(send(QStringLiteral("/r/after.tlp")), SingleInstance::SendResult::Delivered);
    EXPECT_EQ(first.Pending(), QStringList{QStringLiteral("/r/after.tlp")});
}

TEST_F(HandOverSocketTest, ATextWhoseSenderStoppedWaitingIsLeftToTheSender)
{
    SingleInstance first;
    ASSERT_EQ(first.Listen(), SingleInstance::ListenResult::First);
    QStringList taken;
    first.SetReceiver([&](const QString& text) {
        taken << text;
        return true;
    });
    // The first copy is busy (its event loop does not run) while a second
    // copy sends: the second copy stops waiting and opens the file itself.
    EXPECT_EQ(SingleInstance::SendHandOver(QStringLiteral("/r/late.tlp"), 2000, 50),
              SingleInstance::SendResult::NoAcknowledge);
    // Back at its event loop, the first copy finds the sender gone: the file
    // is not opened a second time. A sender that waits is served as before.
    EXPECT_EQ(send(QStringLiteral("/r/a.tlp")), SingleInstance::SendResult::Delivered);
    // Both connections are handled only once the loop runs again. The receiver sees just a.tlp
    // because the late sender had already closed.
    EXPECT_EQ(taken, QStringList{QStringLiteral("/r/a.tlp")});
}

TEST_F(HandOverSocketTest, TheFirstCopyListensAgainWhenItsSocketFails)
{
    SingleInstance first;
    ASSERT_EQ(first.Listen(), SingleInstance::ListenResult::First);
    // findChild reaches the internal QLocalServer. Closing it stands for a failed socket, after
    // which the SingleInstance listens again on its own.
    auto* server = first.findChild<QLocalServer*>();
    ASSERT_TRUE(server);
    server->close();
    EXPECT_FALSE(first.IsListening());
    EXPECT_TRUE(waitFor([&] { return first.IsListening(); }, testsupport::PatienceMs));
    EXPECT_EQ(send(QStringLiteral("/r/a.tlp")), SingleInstance::SendResult::Delivered);
    EXPECT_EQ(first.Pending(), QStringList{QStringLiteral("/r/a.tlp")});
}

TEST_F(HandOverSocketTest, TheFirstCopyRefusesWhatItCannotTakeAndSaysSo)
{
    SingleInstance first;
    ASSERT_EQ(first.Listen(), SingleInstance::ListenResult::First);
    const struct {
        const char* what;
        QString text;
        bool taken;
    } cases[] = {
        {"longer than a message may be", QString(SingleInstance::MaxTextBytes + 1, QLatin1Char('a')), false},
        {"a name longer than any path", QStringLiteral("/r/a.tlp|/") + QString(SingleInstance::MaxNameChars, QLatin1Char('n')), false},
        {"names of the longest length", QStringLiteral("/") + QString(SingleInstance::MaxNameChars - 1, QLatin1Char('n')), true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const SingleInstance::SendResult result = send(c.text);
        EXPECT_EQ(result == SingleInstance::SendResult::Delivered, c.taken) << int(result);
        // A text over the message size may fail before reaching the first copy. Only texts within
        // the size must come back as Refused.
        if (!c.taken && c.text.size() <= SingleInstance::MaxTextBytes) {
            EXPECT_EQ(result, SingleInstance::SendResult::Refused);
        }
        EXPECT_EQ(first.Pending().size(), c.taken ? 1 : 0);
        // An accepting receiver takes whatever is pending. Clearing it lets the next texts collect
        // in Pending again, as the later test also relies on.
        first.SetReceiver([](const QString&) { return true; });
        first.SetReceiver({});
    }
}

// Names of the given count and length, with characters beyond ASCII.
QStringList longNames(int count, int length)
{
    QStringList names;
    for (int i = 0; i < count; ++i) {
        // Each name is exactly length characters. For i=0 and length 180, the prefix
        // "/home/u/Berichte/Übersicht 0 " has 29 characters, then come 147 'a's and ".tlp". The
        // "Ü" makes the UTF-8 bytes outnumber the characters.
        QString name = QStringLiteral("/home/u/Berichte/Übersicht %1 ").arg(i);
        name += QString(length - name.size() - 4, QChar(u'a' + i % 26)) + QStringLiteral(".tlp");
        names << name;
    }
    return names;
}

TEST_F(HandOverSocketTest, ALongHandOverReachesTheHandOverBoxWhole)
{
    QString none;
    Application app;
    app.Start(0, none, true);
    ASSERT_TRUE(mainWindow());
    QLineEdit* box = mainWindow()->txtOpenReport();
    QStringList parts;
    // Records each text set in the hand-over box, one per part taken.
    QObject::connect(box, &QLineEdit::textChanged, [&](const QString& text) { parts << text; });

    SingleInstance first;
    ASSERT_EQ(first.Listen(), SingleInstance::ListenResult::First);
    first.SetReceiver(&Start::DeliverHandOver);

    // 250 names, 45,250 characters.
    const QStringList names = longNames(250, 180);
    // 250 names of 180 characters, 249 bars and the ">" make 45,250 characters. That is more than
    // the box's maxLength, so it must come in at least two parts, each within maxLength, each with
    // ">", and together giving the names in order.
    const QString text = QStringLiteral(">") + names.join(QLatin1Char('|'));
    ASSERT_GT(text.size(), box->maxLength());
    QStringList notDelivered = {"?"};
    EXPECT_TRUE(whileServing([&] { return Start::HandOverToFirstCopy(text, notDelivered); }));
    EXPECT_EQ(notDelivered, QStringList());
    // Pending empties once Start::DeliverHandOver has taken every part.
    ASSERT_TRUE(waitFor([&] { return first.Pending().isEmpty(); }));

    QStringList arrived;
    for (const QString& part : std::as_const(parts)) {
        EXPECT_LE(part.size(), box->maxLength());
        ASSERT_TRUE(part.startsWith(QLatin1Char('>'))) << "every part keeps the preview switch";
        arrived << part.mid(1).split(QLatin1Char('|'));
    }
    EXPECT_GE(parts.size(), 2);
    EXPECT_EQ(arrived, names);
    mainWindow()->close();
}

TEST_F(HandOverSocketTest, AHandOverLongerThanAMessageGoesInSeveral)
{
    SingleInstance first;
    ASSERT_EQ(first.Listen(), SingleInstance::ListenResult::First);
    // About 1.2 MB: more than one message may hold.
    const QStringList names = longNames(300, 4000);
    QStringList notDelivered = {"?"};
    EXPECT_TRUE(whileServing([&] { return Start::HandOverToFirstCopy(names.join(QLatin1Char('|')), notDelivered); }));
    EXPECT_EQ(notDelivered, QStringList());
    ASSERT_GE(first.Pending().size(), 2);
    EXPECT_EQ(first.Pending().join(QLatin1Char('|')).split(QLatin1Char('|')), names);

    // A part the first copy refuses stays with the sender, with all after it.
    first.SetReceiver([](const QString&) { return true; });
    first.SetReceiver({});
    QStringList refused = names;
    // This name is one character over MaxNameChars, so its part is refused. Parts after it are not
    // sent, and the part delivered plus notDelivered rebuild the list in order, with nothing lost
    // or repeated.
    refused.append(QLatin1Char('/') + QString(SingleInstance::MaxNameChars, QLatin1Char('x')));
    refused.append(QStringLiteral("/r/last.tlp"));
    EXPECT_FALSE(whileServing([&] { return Start::HandOverToFirstCopy(refused.join(QLatin1Char('|')), notDelivered); }));
    ASSERT_EQ(first.Pending().size(), 1);
    EXPECT_EQ(first.Pending().first().split(QLatin1Char('|')) + notDelivered, refused);
}

TEST(HandOverSplitTest, PartsHoldWholeNamesInOrder)
{
    // SplitHandOver packs whole names, joined by "|", into parts of at most maxSize. A leading ">"
    // heads every part and counts toward its size, so ">/a|/b|/c" at 6 gives ">/a|/b" and ">/c". A
    // name longer than maxSize, such as "/long" at 3, goes alone. An empty name keeps its bar, as
    // in "/a|". An empty text gives one empty part.
    const struct {
        const char* text;
        qsizetype maxSize;
        QStringList parts;
    } cases[] = {
        {"", 10, {QString()}},
        {">", 10, {QStringLiteral(">")}},
        {"/a|/b|/c", 8, {QStringLiteral("/a|/b|/c")}},
        {"/a|/b|/c", 5, {QStringLiteral("/a|/b"), QStringLiteral("/c")}},
        {">/a|/b|/c", 6, {QStringLiteral(">/a|/b"), QStringLiteral(">/c")}},
        {">/a|/b|/c", 4, {QStringLiteral(">/a"), QStringLiteral(">/b"), QStringLiteral(">/c")}},
        {"/a||/b", 3, {QStringLiteral("/a|"), QStringLiteral("/b")}},
        {"/long|/b", 3, {QStringLiteral("/long"), QStringLiteral("/b")}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.text) + " / " + std::to_string(c.maxSize));
        EXPECT_EQ(Start::SplitHandOver(QString::fromUtf8(c.text), c.maxSize, Start::HandOverMeasure::Characters), c.parts);
    }
    // Bytes: "ü" takes two.
    EXPECT_EQ(Start::SplitHandOver(QStringLiteral("/ü|/b"), 4, Start::HandOverMeasure::Utf8Bytes),
              (QStringList{QStringLiteral("/ü"), QStringLiteral("/b")}));
    // In bytes, "/ü" is 3, so adding "|/b" to make 6 overflows 4. In characters, "/ü|/b" is 5,
    // which also overflows 4 and gives the same split.
    EXPECT_EQ(Start::SplitHandOver(QStringLiteral("/ü|/b"), 4, Start::HandOverMeasure::Characters),
              (QStringList{QStringLiteral("/ü"), QStringLiteral("/b")}));
    // At 5 characters the whole text fits, though in bytes it would be 6.
    EXPECT_EQ(Start::SplitHandOver(QStringLiteral("/ü|/b"), 5, Start::HandOverMeasure::Characters),
              (QStringList{QStringLiteral("/ü|/b")}));
}

} // namespace
