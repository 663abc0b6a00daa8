#pragma once
// Test-only generator of large report exports for the benchmarks: a
// report with a detail section of text boxes and labels, about sixty
// properties each.

#include <QByteArray>
#include <QString>

namespace benchsupport {

inline QByteArray GenerateExport(int controls)
{
    QByteArray text = "Version =20\r\nBegin Report\r\n    Width =9637\r\n    Caption =\"Gross\"\r\n    Begin\r\n"
                      "        Begin Section\r\n            Height =20000\r\n            Name =\"Detail\"\r\n"
                      "            Begin\r\n";
    for (int i = 0; i < controls; ++i) {
        const bool label = i % 3 == 0;
        text += label ? "                Begin Label\r\n" : "                Begin TextBox\r\n";
        text += "                    Left =" + QByteArray::number((i % 10) * 900) + "\r\n";
        text += "                    Top =" + QByteArray::number((i / 10) * 40) + "\r\n";
        text += "                    Width =850\r\n                    Height =240\r\n";
        text += "                    Name =\"ctl" + QByteArray::number(i) + "\"\r\n";
        text += label ? "                    Caption =\"Beschriftung " + QByteArray::number(i) + "\"\r\n"
                      : "                    ControlSource =\"=[Feld" + QByteArray::number(i) + "] & \\\"x\\\"\"\r\n";
        // Properties of the kind's own that the model keeps as written.
        for (int k = 0; k < 30; ++k)
            text += "                    Extra" + QByteArray::number(k) + " =" + QByteArray::number(k * i) + "\r\n";
        text += "                    FontBold = NotDefault\r\n                End\r\n";
    }
    text += "            End\r\n        End\r\n    End\r\nEnd\r\n";
    return text;
}

} // namespace benchsupport
