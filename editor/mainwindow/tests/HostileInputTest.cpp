// Hostile input in the running main window: a preview (F5) of a band of
// controls that each work through a text of ten million characters shows
// its progress window and stops at Esc; a picture bomb (a JPEG of many
// scans, too many pixels, a drawing of too many elements) on the clipboard
// or dropped on a band is never decoded and is refused with a message.

#include "DesignWindowFixture.h"

#include "common/engine/Report.h"
#include "common/engine/ReportCollections.h"
#include "common/engine/ReportControl.h"
#include "common/engine/ReportPicture.h"
#include "common/engine/VectorPicture.h"
#include "common/testsupport/TestSupport.h"
#include "editor/designer/frmReportEditor.h"

#include <QApplication>
#include <QClipboard>
#include <QDropEvent>
#include <QImage>
#include <QMimeData>
#include <QProgressDialog>
#include <QTest>
#include <QUrl>

#include <iostream>
#include <memory>

namespace {

class HostileInputTest : public DesignWindowFixture {
protected:
    // What the user drags over `area` and lets go of at `at`, and what
    // follows it.
    void dropOn(QWidget* area, const QPoint& at, const QMimeData& offered)
    {
        QDragEnterEvent enter(at, Qt::CopyAction, &offered, Qt::LeftButton, {});
        QCoreApplication::sendEvent(area, &enter);
        QDropEvent dropped(QPointF(at), Qt::CopyAction, &offered, Qt::LeftButton, {});
        QCoreApplication::sendEvent(area, &dropped);
        QCoreApplication::processEvents();
        settle();
    }
    // The main window's keyboard: the widget that has the focus in it.
    QWidget* keyboard() const { return QApplication::focusWidget() ? QApplication::focusWidget() : m_main.get(); }
};

// A band of 17 text boxes, each a function of a text of ten million
// blanks, whichever function works: F5 shows the progress window once the
// layout has run its delay, and Esc in it ends the layout within a small
// part of the work done until then, with no error box.
TEST_F(HostileInputTest, APreviewOfLongTextsShowsItsProgressAndStopsAtEscape)
{
    const char* const sources[] = {
        R"(=Space(10485760) & "x")", R"(=LTrim(Space(10485760)))", R"(=Trim(Space(10485760)))",
        R"(=Space(10485760) = Space(10485760) & "")", R"(=IsNumeric(Space(10485760)))", R"(=IsDate(Space(10485760)))",
        R"(=CDbl(Space(10485760) & "1"))", R"(=CDate(Space(10485760) & "2024-01-02"))", R"(=Val(Space(10485760)))",
        R"(=Mid(Space(10485760), 2))", R"(=RTrim(Space(10485760)))", R"(=Left(Space(10485760), 10000000))",
        R"(=Right(Space(10485760), 10000000))", R"(=Len(Space(10485760) & "y"))", R"(=UCase(Space(10485760)))",
        R"(=InStr(Space(10485760), "x"))", R"(=Replace(Space(10485760), "x", "y"))",
    };
    QString xml = QStringLiteral(R"(<report name="Lang"><section sectiontype="12" height="%1"/>)").arg(std::size(sources) * 600);
    for (size_t i = 0; i < std::size(sources); ++i)
        xml += QStringLiteral(R"(<control name="B%1" sectiontype="12" controltype="109" valuesource="%2" left="0" top="%3" width="6000" height="500"/>)")
                   .arg(i)
                   .arg(QString::fromUtf8(sources[i]).toHtmlEscaped())
                   .arg(i * 600);
    xml += QStringLiteral("</report>");
    QString file = m_dir.filePath(QStringLiteral("lang.tlp"));
    ASSERT_TRUE(testsupport::writeFile(file, xml.toUtf8()));
    ASSERT_TRUE(m_app->OpenReport(file, false, false));
    settle();
    frmReportEditor* editor = m_main->ReportHost()->ReportWindows().value(1);
    ASSERT_TRUE(editor);
    m_main->activateWindow();
    (void)QTest::qWaitForWindowActive(m_main.get());
    m_dialogs.calls.clear();

    qint64 atEscape = -1;
    const testsupport::WhenShown escape([] { return testsupport::shownTopLevel<QProgressDialog>("ReportProgress", true); },
                                        [&atEscape](QWidget* window) {
                                            atEscape = testsupport::threadCpuMilliseconds();
                                            QTest::keyClick(window, Qt::Key_Escape);
                                        });
    const qint64 start = testsupport::threadCpuMilliseconds();
    QTest::keyClick(keyboard(), Qt::Key_F5);
    const qint64 end = testsupport::threadCpuMilliseconds();
    ASSERT_TRUE(escape.seen()) << "no progress window in " << end - start << " ms CPU";
    std::cout << "[ info ] Esc after " << atEscape - start << " ms CPU, the layout ended " << end - atEscape << " ms CPU later\n";
    // The window shows at the first word to the handler after the delay
    // (wall time, which is never less than the thread's CPU time): a layout
    // that asks often shows it within the delay's worth of work, give or
    // take a generous factor; one that is silent between controls shows it
    // seconds of work later, or only at its end.
    EXPECT_LT(atEscape - start, 8 * engine::Report::ProgressDelayMs) << "the progress window came late";
    // The whole layout takes many times the delay; what comes after Esc is
    // the piece of text then worked on and the clean-up.
    EXPECT_LE((end - atEscape) * 4, atEscape - start + 1000) << "the layout went on after Esc";
    EXPECT_TRUE(m_dialogs.callsOf(QStringLiteral("MessageBox")).empty()) << "an error box for the user's cancel";
    EXPECT_TRUE(m_dialogs.callsOf(QStringLiteral("ShowMessage")).empty()) << "an error box for the user's cancel";
    EXPECT_EQ(testsupport::shownTopLevel<QProgressDialog>("ReportProgress"), nullptr);
}

// Picture data as a platform's clipboard or drag offers it: the file's
// bytes under their type, and Qt's image, decoded from them only when
// asked for (counted).
class OfferedPicture : public QMimeData {
public:
    explicit OfferedPicture(QByteArray jpeg, QString mimeType = QStringLiteral("image/jpeg"))
        : m_jpeg(std::move(jpeg)), m_mimeType(std::move(mimeType))
    {
    }
    int decoded = 0;

    QStringList formats() const override { return {m_mimeType, QStringLiteral("application/x-qt-image")}; }
    bool hasFormat(const QString& type) const override { return formats().contains(type); }

protected:
    QVariant retrieveData(const QString& type, QMetaType) const override
    {
        if (type == m_mimeType)
            return m_jpeg;
        if (type == QLatin1String("application/x-qt-image")) {
            ++const_cast<OfferedPicture*>(this)->decoded;
            return QImage::fromData(m_jpeg);
        }
        return {};
    }

private:
    QByteArray m_jpeg;
    QString m_mimeType;
};

// A JPEG whose header gives `width` x `height` pixels: a small picture with
// the size in its frame header changed.
QByteArray jpegSaying(int width, int height)
{
    QByteArray bytes = testsupport::imageFile(QImage(16, 16, QImage::Format_RGB32), "JPEG");
    for (qsizetype i = 2; i + 8 < bytes.size(); ++i) {
        if (quint8(bytes[i]) == 0xFF && (quint8(bytes[i + 1]) == 0xC0 || quint8(bytes[i + 1]) == 0xC2)) {
            bytes[i + 5] = char(height >> 8);
            bytes[i + 6] = char(height & 0xFF);
            bytes[i + 7] = char(width >> 8);
            bytes[i + 8] = char(width & 0xFF);
            break;
        }
    }
    return bytes;
}

struct Bomb {
    const char* what;
    QByteArray bytes;
    bool pasted; // a picture within the bounds, as a contrast
    QString mimeType = QStringLiteral("image/jpeg");
    // The platform's conversion of a picture pasted: a drawing is drawn by
    // the engine instead.
    int conversions = 1;
    QString refusal = {}; // a text the message holds
};

std::vector<Bomb> bombs()
{
    QImage small(64, 64, QImage::Format_RGB32);
    small.fill(Qt::darkCyan);
    const QString svg = QStringLiteral("image/svg+xml");
    return {
        {"a JPEG of a thousand scans", testsupport::jpegWithRepeatedScans(small, 1000), false},
        {"a JPEG of 60000 x 60000 pixels", jpegSaying(60000, 60000), false, QStringLiteral("image/jpeg"), 0, QStringLiteral("60000")},
        {"a JPEG of a few scans", testsupport::jpegWithRepeatedScans(small, 2), true},
        {"a drawing of 20,000 rectangles", testsupport::svgOfRectangles(2000, 20000, true), false, svg, 0,
         QString::number(engine::MaxDrawingElements)},
        {"a drawing of 200 rectangles", testsupport::svgOfRectangles(400, 200, true), true, svg, 0},
    };
}

// Ctrl+V of a picture bomb refuses it with a message and never decodes it;
// a real picture pastes.
TEST_F(HostileInputTest, APictureBombOnTheClipboardIsNeverDecoded)
{
    const int band = m_editor->TablCtl(firstControlOfType(*m_editor, 100))->SectionType();
    for (const Bomb& bomb : bombs()) {
        SCOPED_TRACE(bomb.what);
        auto* offered = new OfferedPicture(bomb.bytes, bomb.mimeType);
        QApplication::clipboard()->setMimeData(offered);
        clickInWindow(inBand(*m_editor, band, QPoint(590, 3)));
        settle();
        ASSERT_EQ(m_editor->SelectedSection(), band);
        const int before = m_editor->Document().Report()->Controls()->Count();
        m_dialogs.calls.clear();
        QTest::keyClick(keyboard(), Qt::Key_V, Qt::ControlModifier);
        QCoreApplication::processEvents();
        settle();
        const int after = m_editor->Document().Report()->Controls()->Count();
        // The clipboard still holds the offer that was pasted.
        ASSERT_EQ(QApplication::clipboard()->mimeData(), offered);
        if (bomb.pasted) {
            EXPECT_EQ(after, before + 1);
            EXPECT_EQ(offered->decoded, bomb.conversions);
            const engine::ReportControl* made = m_editor->Document().Report()->Controls()->Item(m_editor->TablCtl(m_editor->TablCtlUBound())->Tag());
            ASSERT_TRUE(made);
            EXPECT_FALSE(made->picture().isNull());
            EXPECT_FALSE(made->picture().isPlaceholder());
            continue;
        }
        EXPECT_EQ(offered->decoded, 0) << "the picture was decoded";
        EXPECT_EQ(after, before);
        const auto messages = m_dialogs.callsOf(QStringLiteral("MessageBox"));
        ASSERT_EQ(messages.size(), 1u);
        EXPECT_TRUE(messages.front().args.value(0).toString().contains(bomb.refusal)) << messages.front().args.value(0).toString().toStdString();
    }
    QApplication::clipboard()->clear();
}

// A picture bomb dropped on a band is never decoded; a real picture
// becomes an image control showing it.
TEST_F(HostileInputTest, APictureBombDroppedOnABandIsNeverDecoded)
{
    const int band = engine::SectionDetail;
    for (const Bomb& bomb : bombs()) {
        SCOPED_TRACE(bomb.what);
        OfferedPicture offered(bomb.bytes, bomb.mimeType);
        QWidget* area = m_editor->TablSectionCtrl(band)->SectionArea();
        const QPoint at(40, 3);
        const int before = m_editor->TablCtlUBound();
        const int controlsBefore = m_editor->Document().Report()->Controls()->Count();
        const bool changedBefore = m_editor->Document().Report()->Changed();
        m_dialogs.calls.clear();
        dropOn(area, at, offered);
        if (bomb.pasted) {
            ASSERT_EQ(m_editor->TablCtlUBound(), before + 1);
            if (bomb.conversions == 0)
                EXPECT_EQ(offered.decoded, 0) << "the platform drew the drawing";
            else
                EXPECT_GE(offered.decoded, bomb.conversions);
            const engine::ReportControl* made = m_editor->Document().Report()->Controls()->Item(m_editor->TablCtl(before + 1)->Tag());
            ASSERT_TRUE(made);
            EXPECT_FALSE(made->picture().isNull());
            continue;
        }
        EXPECT_EQ(offered.decoded, 0) << "the picture was decoded";
        // Whatever the drop made holds no picture.
        for (int i = before + 1; i <= m_editor->TablCtlUBound(); ++i)
            if (const TablControl* made = m_editor->TablCtl(i)) {
                EXPECT_TRUE(m_editor->Document().Report()->Controls()->Item(made->Tag())->picture().isNull());
            }
        // It made nothing, and said why.
        EXPECT_EQ(m_editor->Document().Report()->Controls()->Count(), controlsBefore);
        EXPECT_EQ(m_editor->Document().Report()->Changed(), changedBefore);
        const auto messages = m_dialogs.callsOf(QStringLiteral("MessageBox"));
        ASSERT_EQ(messages.size(), 1u);
        EXPECT_TRUE(messages.front().args.value(0).toString().contains(bomb.refusal)) << messages.front().args.value(0).toString().toStdString();
    }
}

// A single file dropped on a band becomes an object frame that shows it,
// checked as a document chosen through the grid is: a file the frame would
// show nothing of (no picture, a picture cut short) makes nothing, and one
// box names the file.
TEST_F(HostileInputTest, ADroppedDocumentIsCheckedAsAChosenOne)
{
    QImage image(64, 48, QImage::Format_RGB32);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            image.setPixel(x, y, qRgb(x * 4, y * 5, (x * y) % 256));
    const QByteArray png = testsupport::imageFile(image, "PNG");
    const struct {
        const char* what;
        const char* file;
        QByteArray bytes;
        bool made;
    } cases[] = {
        {"a picture", "bild.png", png, true},
        {"a text", "notiz.txt", QByteArray("This is a text, no picture.\n"), false},
        {"a picture cut short", "kurz.png", png.left(png.size() / 2), false},
    };
    const int band = engine::SectionDetail;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const QString path = m_dir.filePath(QLatin1String(c.file));
        ASSERT_TRUE(testsupport::writeFile(path, c.bytes));
        QMimeData offered;
        offered.setUrls({QUrl::fromLocalFile(path)});
        QWidget* area = m_editor->TablSectionCtrl(band)->SectionArea();
        const QPoint at(40, 3);
        const int controlsBefore = m_editor->Document().Report()->Controls()->Count();
        const bool changedBefore = m_editor->Document().Report()->Changed();
        m_dialogs.calls.clear();
        dropOn(area, at, offered);
        QStringList boxes;
        for (const auto& call : m_dialogs.calls)
            if (call.kind == QLatin1String("ShowMessage") || call.kind == QLatin1String("MessageBox"))
                boxes << call.args.value(call.kind == QLatin1String("ShowMessage") ? 1 : 0).toString();
        if (c.made) {
            ASSERT_EQ(m_editor->Document().Report()->Controls()->Count(), controlsBefore + 1);
            EXPECT_EQ(boxes, QStringList());
            continue;
        }
        EXPECT_EQ(m_editor->Document().Report()->Controls()->Count(), controlsBefore) << "a frame that shows nothing";
        EXPECT_EQ(m_editor->Document().Report()->Changed(), changedBefore);
        ASSERT_EQ(boxes.size(), 1) << boxes.join(QLatin1Char('\n')).toStdString();
        EXPECT_TRUE(boxes.front().contains(QLatin1String(c.file))) << boxes.front().toStdString();
    }
}

} // namespace
