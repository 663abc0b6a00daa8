/*
 * Builds the about box's texts and fills its labels: a version line made from the program's
 * numbers and the engine's "Version" setting, label lookup by name and an "Index" property, and a
 * test that an address is http or https. FillAboutTexts finds each label through FindIndexedLabel
 * and gets the version line from ProgramVersionLine, which formats it with VersionLine.
 */
#include "editor/shell/AboutTexts.h"

#include "common/engine/ReportEngine.h"
#include "common/vb/ResumeNext.h"
#include "editor/foundation/ProgramInfo.h"
#include "editor/foundation/UiTexts.h"

#include <QLabel>
#include <QUrl>
#include <QWidget>

namespace shell {

QString VersionLine(int major, int minor, int revision, const QString& engineVersion)
{
    // Minor is padded with zeros to two digits and revision to four, so 3, 1, 7 give "Rev.
    // 3.01.0007"; wider numbers are not cut.
    return QStringLiteral("Rev. %1.%2.%3 (Engine %4)")
        .arg(major)
        .arg(minor, 2, 10, QLatin1Char('0'))
        .arg(revision, 4, 10, QLatin1Char('0'))
        .arg(engineVersion);
}

QString ProgramVersionLine()
{
    // An engine that does not answer leaves the parentheses empty.
    QString engineVersion;
    vb::ResumeNext(QStringLiteral("About.ProgramVersionLine"))([&] {
        engineVersion = engine::ReportEngine::instance()->GetSetting(QStringLiteral("Version")).toString();
    });
    return VersionLine(foundation::ProgramMajorVersion(), foundation::ProgramMinorVersion(), foundation::ProgramRevision(), engineVersion);
}

QLabel* FindIndexedLabel(QWidget* form, const QString& name, int index)
{
    if (!form)
        return nullptr;
    const QList<QLabel*> labels = form->findChildren<QLabel*>(name);
    for (QLabel* label : labels) {
        // A negative index takes the first child of that name; a label without an "Index" property
        // reads as 0, so it matches index 0.
        if (index < 0 || label->property("Index").toInt() == index)
            return label;
    }
    return nullptr;
}

void FillAboutTexts(QWidget* form)
{
    if (!form)
        return;
    const auto set = [form](const QString& name, int index, const QString& text) {
        if (QLabel* label = FindIndexedLabel(form, name, index))
            label->setText(text);
    };
    set(QStringLiteral("labDescription"), 0, foundation::ResText(QStringLiteral("idPrgDescription1")));
    set(QStringLiteral("labDescription"), 1, foundation::ResText(QStringLiteral("idPrgDescription2")));
    set(QStringLiteral("labCopyright"), -1, foundation::ResText(QStringLiteral("idPrgLicenseInfo")));
    set(QStringLiteral("labVersion"), -1, ProgramVersionLine());
    set(QStringLiteral("labHyperlink"), -1, foundation::ResText(QStringLiteral("idCAPHyperlink")));
}

bool IsWebAddress(const QString& text)
{
    const QUrl url(text.trimmed(), QUrl::StrictMode);
    // An address without a host, such as a mailto text, is refused before its scheme is looked at.
    if (!url.isValid() || url.host().isEmpty())
        return false;
    const QString scheme = url.scheme().toLower();
    return scheme == QLatin1String("http") || scheme == QLatin1String("https");
}

} // namespace shell
