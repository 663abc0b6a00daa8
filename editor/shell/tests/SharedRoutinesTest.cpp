/*
 * Tests shared helpers. JoinPath joins a folder and a name with one slash. SnapIfNear moves a
 * target onto a value when the two lie within a tolerance. GetCheckValue and SetCheckValue read
 * and write the check state of the control types they know. Each table case names itself in the
 * failure output. zcXPButton is declared here with Q_OBJECT, which is why the file includes its
 * own moc output at the end.
 */
#include "editor/foundation/SharedRoutines.h"
#include "editor/shell/CheckValues.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <gtest/gtest.h>

#include <limits>

namespace {

TEST(SharedRoutinesTest, JoinPath)
{
    struct Case {
        const char* folder;
        const char* name;
        const char* expected;
    } const cases[] = {
        {"/a", "b.txt", "/a/b.txt"},
        {"/a/", "b.txt", "/a/b.txt"},
        {"/a", "/b.txt", "/a/b.txt"},
        {"/a", "//b.txt", "/a//b.txt"}, // only one leading "/" is dropped
        {"", "b.txt", "/b.txt"},
    };
    // An empty folder still yields a leading slash: "" and "b.txt" give "/b.txt".
    for (const Case& c : cases)
        EXPECT_EQ(foundation::JoinPath(QString::fromUtf8(c.folder), QString::fromUtf8(c.name)),
                  QString::fromUtf8(c.expected))
            << c.folder << " + " << c.name;
}

// Within the tolerance, the target takes the value and true is returned; otherwise it is left
// alone. For example, 100 against 102 with tolerance 2 snaps to 100, 103 is 3 away and stays, zero
// tolerance needs exact equality, and NaN is never near.
TEST(SharedRoutinesTest, SnapIfNear)
{
    struct Case {
        double value;
        double target;
        qint16 tolerance;
        bool near;
        double targetAfter;
    } const cases[] = {
        {100, 102, 2, true, 100}, {100, 98, 2, true, 100},   {100, 103, 2, false, 103},
        {100, 100, 0, true, 100}, {100.5, 100, 0, false, 100}, {std::numeric_limits<double>::quiet_NaN(), 5, 2, false, 5},
    };
    for (const Case& c : cases) {
        double target = c.target;
        EXPECT_EQ(foundation::SnapIfNear(c.value, target, c.tolerance), c.near) << c.value << " " << c.target;
        EXPECT_EQ(target, c.targetAfter) << c.value << " " << c.target;
    }

    int twips = 1000;
    EXPECT_TRUE(foundation::SnapIfNear(1003, twips, 5));
    EXPECT_EQ(twips, 1003);
    // 1002.5 lies within 1 of 1003, and the int target receives 1002.
    EXPECT_TRUE(foundation::SnapIfNear(1002.5, twips, 1));
    EXPECT_EQ(twips, 1002);

    // The QVariant form snaps numeric variants; a string variant returns false and leaves the
    // target at 102.
    QVariant target = 102;
    EXPECT_TRUE(foundation::SnapIfNear(QVariant(100), target, 2));
    EXPECT_EQ(target, QVariant(100));
    target = 102;
    EXPECT_FALSE(foundation::SnapIfNear(QVariant(QStringLiteral("abc")), target, 2));
    EXPECT_EQ(target, QVariant(102));
}

// The maker's button in its check style, as the controls library makes it.
class zcXPButton : public QPushButton {
    Q_OBJECT
public:
    // Made checkable so it can hold a checked state for SetCheckValue to change.
    zcXPButton() { setCheckable(true); }
};

TEST(SharedRoutinesTest, CheckValuesByControlType)
{
    QCheckBox check;
    check.setTristate(true);
    check.setCheckState(Qt::PartiallyChecked);
    // The grayed state reads as false; SetCheckValue then sets only Checked or Unchecked.
    EXPECT_FALSE(shell::GetCheckValue(&check)); // grayed reads False
    shell::SetCheckValue(&check, true);
    EXPECT_EQ(check.checkState(), Qt::Checked);
    EXPECT_TRUE(shell::GetCheckValue(&check));
    shell::SetCheckValue(&check, false);
    EXPECT_EQ(check.checkState(), Qt::Unchecked);

    QRadioButton option;
    shell::SetCheckValue(&option, true);
    EXPECT_TRUE(shell::GetCheckValue(&option));

    QLineEdit other;
    // A control type the helpers don't handle is left unchanged and reads false, as does a null
    // pointer.
    shell::SetCheckValue(&other, true);
    EXPECT_FALSE(shell::GetCheckValue(&other));
    EXPECT_FALSE(shell::GetCheckValue(nullptr));

    zcXPButton xp;
    shell::SetCheckValue(&xp, true);
    EXPECT_TRUE(xp.isChecked());
    EXPECT_TRUE(shell::GetCheckValue(&xp));
    shell::SetCheckValue(&xp, false);
    EXPECT_FALSE(shell::GetCheckValue(&xp));

    // Even though it is checkable, a plain QPushButton is not set, so the helpers decide by
    // control type, not by checkability.
    QPushButton plain; // not the maker's button: no check value
    plain.setCheckable(true);
    shell::SetCheckValue(&plain, true);
    EXPECT_FALSE(plain.isChecked());
}

} // namespace

#include "SharedRoutinesTest.moc"
