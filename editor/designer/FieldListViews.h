#pragma once
// The report's fields and record sources shown in list controls: a list
// view (name and description), the maker's combo boxes, or any other list
// the program knows (names only).

class QObject;
class ReportDocument;
class zcCombo;

namespace engine {
class Report;
}

namespace designer {

// Fills list with the fields of report; no report or no fields leave the
// list empty. Errors of one step are logged and the next step runs.
void FillFieldList(QObject* list, engine::Report* report);

// Fills combo with the record sources of the document's connection.
void FillRecordSourceList(ReportDocument& source, zcCombo* combo);

} // namespace designer
