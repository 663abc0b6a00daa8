/*
 * Builds report export text in memory for the benchmarks. GenerateExport makes one Detail section
 * of labels and text boxes, each carrying thirty extra numbered properties. GenerateGroupedReport
 * adds a record source, a picture block and three break levels, each with its own header holding
 * one control, and puts the rest of the controls in the detail section. Every line ends in "\r\n",
 * and each Begin is closed by a matching End.
 */
#pragma once
// Test-only generator of large report exports for the benchmarks: a
// report with a detail section of text boxes and labels, about sixty
// properties each.

#include <QByteArray>
#include <QString>

namespace benchsupport {

inline QByteArray GenerateExport(int controls)
{
    // Header: version, report width and caption, then the Detail section, which is 20000 high so
    // that every row of controls fits inside it.
    QByteArray text = "Version =20\r\nBegin Report\r\n    Width =9637\r\n    Caption =\"Gross\"\r\n    Begin\r\n"
                      "        Begin Section\r\n            Height =20000\r\n            Name =\"Detail\"\r\n"
                      "            Begin\r\n";
    for (int i = 0; i < controls; ++i) {
        // Every third control, starting with control 0, is a label; 5000 controls give 1667 labels
        // and 3333 text boxes.
        const bool label = i % 3 == 0;
        text += label ? "                Begin Label\r\n" : "                Begin TextBox\r\n";
        // There are ten controls to a row, 900 apart, with rows 40 apart; control 25 sits at Left
        // 4500, Top 80.
        text += "                    Left =" + QByteArray::number((i % 10) * 900) + "\r\n";
        text += "                    Top =" + QByteArray::number((i / 10) * 40) + "\r\n";
        text += "                    Width =850\r\n                    Height =240\r\n";
        text += "                    Name =\"ctl" + QByteArray::number(i) + "\"\r\n";
        // Labels get a caption. Text boxes get an expression whose quoted string inside the value
        // is written with backslash-escaped quotes.
        text += label ? "                    Caption =\"Beschriftung " + QByteArray::number(i) + "\"\r\n"
                      : "                    ControlSource =\"=[Feld" + QByteArray::number(i) + "] & \\\"x\\\"\"\r\n";
        // Properties of the kind's own that the model keeps as written.
        for (int k = 0; k < 30; ++k)
            text += "                    Extra" + QByteArray::number(k) + " =" + QByteArray::number(k * i) + "\r\n";
        text += "                    FontBold = NotDefault\r\n                End\r\n";
    }
    // Closes the controls block, the section, the sections block and the report, in that order.
    text += "            End\r\n        End\r\n    End\r\nEnd\r\n";
    return text;
}

} // namespace benchsupport

namespace benchsupport {

// A report as users build them: a report picture, three group levels with
// their headers, and controls (two text boxes to a label) spread over the
// group headers and the detail section.
inline QByteArray GenerateGroupedReport(const QByteArray& name, int controls)
{
    QByteArray text = "Version =20\r\nBegin Report\r\n    Width =9637\r\n    Caption =\"" + name + "\"\r\n"
                      "    RecordSource =\"SELECT * FROM Umsatz\"\r\n    PictureType =0\r\n"
                      "    PictureData = Begin\r\n"
                      "        0x28000000040000000100000001001800000000000c000000130b0000130b0000 ,\r\n"
                      "        0x000000000000000000ff0000ff0000ff0000ff00\r\n    End\r\n    Begin\r\n";
    // The three break levels are written in this order and referred to as 0, 1 and 2 by the
    // headers below.
    static const char* const fields[] = {"Region", "Monat", "Kunde"};
    for (const char* field : fields)
        text += QByteArray("        Begin BreakLevel\r\n            ControlSource =\"") + field + "\"\r\n        End\r\n";
    // Control names carry the report name, so controls stay distinct across reports. There are six
    // controls to a row, 1500 apart, with rows 300 apart.
    const auto control = [&](int i) {
        const bool label = i % 3 == 0;
        QByteArray c = label ? "                Begin Label\r\n" : "                Begin TextBox\r\n";
        c += "                    Left =" + QByteArray::number((i % 6) * 1500) + "\r\n";
        c += "                    Top =" + QByteArray::number((i / 6) * 300) + "\r\n";
        c += "                    Width =1400\r\n                    Height =240\r\n";
        c += "                    Name =\"" + name + "_ctl" + QByteArray::number(i) + "\"\r\n";
        c += label ? "                    Caption =\"Feld " + QByteArray::number(i) + "\"\r\n"
                   : "                    ControlSource =\"=IIf([Feld" + QByteArray::number(i)
                + "] Is Null,\\\"-\\\",[Feld" + QByteArray::number(i) + "])\"\r\n";
        return c + "                End\r\n";
    };
    int next = 0;
    // Each header takes one control whatever the requested count, so controls 0 to 2 always exist,
    // and a count below three still yields three controls.
    for (int level = 0; level < 3; ++level) {
        text += "        Begin BreakHeader\r\n            Height =400\r\n            Name =\"Kopf" + QByteArray::number(level)
            + "\"\r\n            BreakLevel =" + QByteArray::number(level) + "\r\n            Begin\r\n";
        text += control(next++);
        text += "            End\r\n        End\r\n";
    }
    text += "        Begin Section\r\n            Height =3000\r\n            Name =\"Detail\"\r\n            Begin\r\n";
    // The detail section gets the rest: with 30 controls it holds controls 3 to 29, which is 27.
    while (next < controls)
        text += control(next++);
    text += "            End\r\n        End\r\n    End\r\nEnd\r\n";
    return text;
}

} // namespace benchsupport
