// Settings of the tagged controls, the language texts and the version list.

#include "converter/ConverterSettings.h"
#include "converter/Globals.h"

#include "common/profiles/Profiles.h"
#include "common/testsupport/TestSupport.h"
#include "common/utility/UtilityRegistry.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Creates a child widget of type T owned by parent and named name; a non-empty tag becomes the
// dynamic "Tag" property and a non-negative index the "Index" property, which is how the settings
// functions tested below pick out a control and its position.
template <typename T>
T* add(QWidget* parent, const QString& name, const QString& tag = QString(), int index = -1)
{
    auto* w = new T(parent);
    w->setObjectName(name);
    if (!tag.isEmpty())
        w->setProperty("Tag", tag);
    if (index >= 0)
        w->setProperty("Index", index);
    return w;
}

// The converter window's tagged and captioned controls.
struct Window {
    QWidget form;
    // Five line edits share the object name "txtField" and differ only by Index 0 to 4, tagged in
    // the order of tags[]; the labels share "labField" with the same indexes and no tag.
    QLineEdit* fields[5];
    QLabel* labels[5];
    QComboBox* versions;
    QCheckBox* partner;
    QCheckBox* all;
    QGroupBox* settings;
    QPushButton* ok;
    Window()
    {
        // The order fixes each field's index: index 3 is the password field, whose tag begins with
        // "~", and the round trip below expects its stored value not to equal the plain text.
        const char* tags[] = {"Database", "SystemDB", "User", "~Passwort", "DestinationFolder"};
        for (int i = 0; i < 5; ++i) {
            fields[i] = add<QLineEdit>(&form, "txtField", tags[i], i);
            labels[i] = add<QLabel>(&form, "labField", QString(), i);
        }
        // The combo box is tagged, so its current index is stored rather than its text; the round
        // trip expects the stored value 2 for the third item.
        versions = add<QComboBox>(&form, "cboAccVer", "AccessVersion");
        partner = add<QCheckBox>(&form, "chkPARTNER", "IsPartnerAS");
        all = add<QCheckBox>(&form, "chkConvAll", "ConvAllReports");
        // These two carry no tag, so only the language texts reach them, never the stored
        // settings.
        settings = add<QGroupBox>(&form, "fraSettings");
        ok = add<QPushButton>(&form, "cmdOK");
    }
};

} // namespace

TEST(ConverterTexts, ApplyLanguageTexts)
{
    Window w;
    auto* text = add<QLineEdit>(&w.form, "txtPlain");
    text->setText("unchanged");
    // The list is split at "|": the first entry is the window title, the rest are "name;text" or
    // "name;index;text". "labField;3;…" sets only label 3; "labField;9;nothing" names no existing
    // index; "missing;x" names no control; "txtPlain;no" leaves a line edit's text as it was.
    converter::ApplyLanguageTexts(&w.form, "Caption|fraSettings;Settings|labField;3;&Pass&word:|missing;x|"
                                           "txtPlain;no|labField;9;nothing|cmdOK;Start|chkPARTNER;PARTNE&R");
    EXPECT_EQ(w.form.windowTitle(), "Caption");
    EXPECT_EQ(w.settings->title(), "Settings");
    EXPECT_EQ(w.labels[3]->text(), "&Pass&word:");
    EXPECT_EQ(w.labels[2]->text(), "");
    EXPECT_EQ(text->text(), "unchanged");
    EXPECT_EQ(w.ok->text(), "Start");
    EXPECT_EQ(w.partner->text(), "PARTNE&R");

    const struct {
        int language;
        int id;
        const char* text;
    } strings[] = {{2, 100, "Missing source database."},
                   {1, 100, "Herkunftsdatenbank nicht angegeben."},
                   {2, 800, "Conversion aborted."},
                   {2, 1100, "System Databse;*.MDW;Selectino system database"},
                   {1, 400, "Keine Berichte ausgew\xC3\xA4hlt."},
                   {2, 150, ""}};
    for (const auto& s : strings)
        EXPECT_EQ(converter::LoadLangString(s.id, s.language), QString::fromUtf8(s.text)) << s.id;

    Window english;
    // Text id 0 holds a whole caption list for one language, so this window gets the English
    // captions in one call.
    converter::ApplyLanguageTexts(&english.form, converter::LoadLangString(0, 2));
    EXPECT_EQ(english.form.windowTitle(), "TabulonConverter");
    EXPECT_EQ(english.settings->title(), "Settings");
    EXPECT_EQ(english.labels[3]->text(), "&Pass&word:");
    EXPECT_EQ(english.ok->text(), "Start");
    EXPECT_EQ(converter::GetRegistryKey(), "SOFTWARE\\VORLENK\\Tabulon\\Convert");
}

TEST(ConverterTexts, FillAccessVersions)
{
    QTemporaryDir dir;
    const QString ini = dir.filePath("tlconv.ini");
    QComboBox list;
    // With no entry in the profile, the list is filled with the seven built-in versions, none is
    // selected, and the built-in list is written back to the profile.
    converter::FillAccessVersions(&list, ini);
    EXPECT_EQ(list.count(), 7);
    EXPECT_EQ(list.currentIndex(), -1);
    EXPECT_EQ(list.itemText(2), "Access 2002 (XP)");
    EXPECT_EQ(list.itemData(2).toInt(), 10);
    EXPECT_EQ(Profiles::ReadIniValue("options", "access_versions", QVariant(), false, ini),
              converter::DefaultAccessVersions());

    // A profile entry replaces the built-in list entirely: the text before ";" is shown, and the
    // number after it becomes the item's data.
    ASSERT_TRUE(testsupport::writeFile(ini, "[options]\naccess_versions=Access 2003;11\n"));
    converter::FillAccessVersions(&list, ini);
    ASSERT_EQ(list.count(), 1);
    EXPECT_EQ(list.itemText(0), "Access 2003");
    EXPECT_EQ("Access.Application." + list.itemData(0).toString(), "Access.Application.11");
}

TEST(ConverterSettingsStore, RoundTripWithUmlautsAndAShortenedList)
{
    // Umlauts and "ß" check that non-ASCII text survives storing and reading back.
    const QString password = QString::fromUtf8("G\xC3\xBCltig\xC3\x84\xC3\xB6\xC3\x9F");
    {
        Window w;
        w.fields[0]->setText("/data/Sales.accdb.src");
        w.fields[3]->setText(password);
        w.versions->addItems({"A", "B", "C"});
        w.versions->setCurrentIndex(2);
        w.partner->setChecked(true);
        converter::SaveTaggedControls(&w.form);
    }
    const QString key = converter::GetRegistryKey();
    const QString stored = UtilityGlobal::ReadRegistryString(0x80000001LL, key, "~Passwort", QString());
    EXPECT_FALSE(stored.isEmpty());
    EXPECT_NE(stored, password);
    EXPECT_EQ(UtilityGlobal::ReadRegistryInteger(0x80000001LL, key, "AccessVersion", -9), 2);

    // The same three items are added, so the stored index 2 is valid here.
    Window again;
    again.versions->addItems({"A", "B", "C"});
    converter::RestoreTaggedControls(&again.form);
    EXPECT_EQ(again.fields[0]->text(), "/data/Sales.accdb.src");
    EXPECT_EQ(again.fields[3]->text(), password);
    EXPECT_EQ(again.versions->currentIndex(), 2);
    EXPECT_TRUE(again.partner->isChecked());
    // The all-reports box was never checked, and restoring leaves it unchecked.
    EXPECT_FALSE(again.all->isChecked());

    // The profile's list was shortened: the stored position is not there.
    QTemporaryDir dir;
    ASSERT_TRUE(testsupport::writeFile(dir.filePath("p.ini"), "[options]\naccess_versions=Access 2003;11\n"));
    Window shorter;
    // This list has one item, so the stored index 2 is out of range; restoring then selects
    // nothing, while the other fields are still restored.
    converter::FillAccessVersions(shorter.versions, dir.filePath("p.ini"));
    converter::RestoreTaggedControls(&shorter.form);
    EXPECT_EQ(shorter.versions->currentIndex(), -1);
    EXPECT_EQ(shorter.fields[3]->text(), password);
}
