#include "editor/shell/PrinterFonts.h"
#include "common/testsupport/TestSupport.h"

#include <QComboBox>
#include <QListWidget>
#include <gtest/gtest.h>

namespace {

// A machine with two printers whose fonts differ from the screen's; counts
// how often fonts are read.
struct FakeMachine {
    QString defaultPrinter = QStringLiteral("Laser");
    QStringList printers{QStringLiteral("Laser"), QStringLiteral("Label")};
    int printerReads = 0;
    int screenReads = 0;

    PrinterFontSource source()
    {
        PrinterFontSource s;
        s.defaultPrinterName = [this] { return defaultPrinter; };
        s.printerNames = [this] { return printers; };
        s.printerFonts = [this](const QString& printer) {
            ++printerReads;
            return QStringList{printer + QStringLiteral(" Sans"), QString(), QStringLiteral("arial"),
                               QStringLiteral("Courier")};
        };
        s.screenFonts = [this] {
            ++screenReads;
            return QStringList{QStringLiteral("Screen Serif"), QStringLiteral("DejaVu")};
        };
        return s;
    }
};


TEST(PrinterFontsTest, CacheIsReusedForTheSamePrinterAndRebuiltForAnother)
{
    FakeMachine machine;
    PrinterFontCache cache(machine.source());
    QComboBox box;

    cache.FillPrinterFontList(&box, QString()); // no report: the default printer
    EXPECT_EQ(machine.printerReads, 1);
    EXPECT_EQ(cache.LastFontPrinter(), QStringLiteral("Laser"));
    // Sorted as a sorted list box sorts, empty names dropped.
    EXPECT_EQ(testsupport::itemTexts(box), (QStringList{QStringLiteral("arial"), QStringLiteral("Courier"), QStringLiteral("Laser Sans")}));

    QListWidget second;
    cache.FillPrinterFontList(&second, QStringLiteral("Laser")); // another report, same printer
    EXPECT_EQ(machine.printerReads, 1);
    EXPECT_EQ(second.count(), 3);

    cache.FillPrinterFontList(&box, QStringLiteral("Label"));
    EXPECT_EQ(machine.printerReads, 2);
    EXPECT_EQ(cache.LastFontPrinter(), QStringLiteral("Label"));
    EXPECT_TRUE(testsupport::itemTexts(box).contains(QStringLiteral("Label Sans")));

    cache.FillPrinterFontList(nullptr, QStringLiteral("Label")); // refresh only
    EXPECT_EQ(machine.printerReads, 2);
}

TEST(PrinterFontsTest, UnknownPrinterTakesTheScreenFontsAndKeepsThem)
{
    FakeMachine machine;
    PrinterFontCache cache(machine.source());
    QComboBox box;
    cache.FillPrinterFontList(&box, QStringLiteral("Printer of another office"));
    EXPECT_EQ(machine.printerReads, 0);
    EXPECT_EQ(machine.screenReads, 1);
    EXPECT_EQ(cache.LastFontPrinter(), QStringLiteral("Printer of another office"));
    EXPECT_EQ(testsupport::itemTexts(box), (QStringList{QStringLiteral("DejaVu"), QStringLiteral("Screen Serif")}));
    cache.FillPrinterFontList(&box, QStringLiteral("Printer of another office"));
    EXPECT_EQ(machine.screenReads, 1);
    // Names are compared exactly: another case is another printer.
    cache.FillPrinterFontList(&box, QStringLiteral("laser"));
    EXPECT_EQ(machine.printerReads, 0);
    EXPECT_EQ(machine.screenReads, 2);
}

TEST(PrinterFontsTest, WithoutAnyPrinterTheScreenFontsAreReadOnce)
{
    FakeMachine machine;
    machine.defaultPrinter.clear();
    machine.printers.clear();
    PrinterFontCache cache(machine.source());
    QComboBox box;
    cache.FillPrinterFontList(&box, QString());
    cache.FillPrinterFontList(&box, QString());
    EXPECT_EQ(machine.screenReads, 1);
    EXPECT_EQ(cache.LastFontPrinter(), QString());
    EXPECT_EQ(box.count(), 2);
}

TEST(PrinterFontsTest, SystemSourceListsRealFonts)
{
    // The offscreen test platform has fonts but usually no printer; either
    // way the font box must not come out empty.
    PrinterFontCache cache;
    QComboBox box;
    cache.FillPrinterFontList(&box, QString());
    EXPECT_GT(box.count(), 0);
}

} // namespace
