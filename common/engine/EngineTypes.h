#pragma once
// Codes shared by every part of the report engine: control types, band
// (section) numbers and the error numbers the Error events carry.

#include <QString>

namespace engine {

// Kinds of report control. The numbers are the ones stored in report files
// and returned by "ControlType"; converted reports may carry further kinds
// from the 100..161 range, which are held and written back unchanged.
enum ControlTypeCode : int {
    ControlTypeNone = -1,
    ControlTypeLabel = 100,
    ControlTypeRectangle = 101,
    ControlTypeLine = 102,
    ControlTypeImage = 103,
    ControlTypeOptionButton = 105,
    ControlTypeCheckBox = 106,
    ControlTypeTextBox = 109,
    ControlTypeSubReport = 112,
    ControlTypeObjectFrame = 114,
    ControlTypePageBreak = 118,
    ControlTypeBarcode = 160,
    ControlTypeRichText = 161,
};

constexpr int FirstKnownControlType = 100;
constexpr int LastKnownControlType = 161;

// The twelve kinds the designer offers in its toolbox.
inline constexpr int DesignerControlTypes[] = {100, 101, 102, 103, 105, 106, 109, 112, 114, 118, 160, 161};

// -1 (untyped, waiting for "XMLStream") or a code of the 100..161 range.
bool isKnownControlType(int type);

// Bands. Group header of level n is band n + 2, its footer band 22 - n,
// so header i and footer 24 - i belong together.
enum SectionIndex : int {
    SectionReportHeader = 0,
    SectionPageHeader = 1,
    SectionFirstGroupHeader = 2,
    SectionLastGroupHeader = 11,
    SectionDetail = 12,
    SectionFirstGroupFooter = 13,
    SectionLastGroupFooter = 22,
    SectionPageFooter = 23,
    SectionReportFooter = 24,
    SectionPageLayout = 25,
};
// A font weight from which text prints bold; a control also prints bold
// when its FontBold is set.
constexpr int BoldWeight = 600;

constexpr int SectionCount = 26;
constexpr int MaxGroupLevels = 10;

inline bool isGroupSection(int index) { return index >= SectionFirstGroupHeader && index <= SectionLastGroupFooter && index != SectionDetail; }
inline bool isGroupHeader(int index) { return index >= SectionFirstGroupHeader && index <= SectionLastGroupHeader; }
inline bool isGroupFooter(int index) { return index >= SectionFirstGroupFooter && index <= SectionLastGroupFooter; }
// Group bands and the detail band lie in the page's columns; the others span
// the report width.
inline bool isColumnBand(int index) { return index >= SectionFirstGroupHeader && index <= SectionLastGroupFooter; }
// The band that closes what a band opens and back: report header <-> report
// footer, page header <-> page footer, a group header <-> the footer of its
// level; the detail band is its own. -1 for the page layout band and numbers
// outside the bands.
inline int pairedSection(int index) { return index >= SectionReportHeader && index <= SectionReportFooter ? SectionReportFooter - index : -1; }
// Header <-> footer of the same group level; other bands map to themselves.
inline int partnerSection(int index) { return isGroupSection(index) ? pairedSection(index) : index; }
// The header of a group band's level (a footer names its header); other
// bands map to themselves.
inline int groupHeaderOf(int index) { return isGroupFooter(index) ? partnerSection(index) : index; }
// The level of a group band, 0 (bands 2 and 22, the outermost) to 9; -1 for
// other bands.
inline int groupLevelOf(int index) { return isGroupSection(index) ? groupHeaderOf(index) - SectionFirstGroupHeader : -1; }
// The bands every report has, whatever its file says.
bool isFixedSection(int index);

// The value source of a group level that has no field yet: empty, an "="
// with no expression, or the placeholder "{Expression}" that older files
// hold. Such a level keeps all records in one group.
bool isUnsetGroupSource(const QString& source);

// Numbers carried by the Error events. -1 is a status text, not an error.
enum EngineError : int {
    errStatus = -1,
    errFileNotFound = 30001,
    errFileRead = 30002,
    errNotXml = 30003,
    errNotReport = 30004,
    errBadArchive = 30005,
    errBadStructure = 30006,
    errUnknownControlType = 30007,
    errDuplicateName = 30008,
    errValueTooLarge = 30009,
    errSaveFailed = 30010,
    errNameNotUnique = 30011,
    errNoSuchSection = 30012,
    errBadControlStream = 30013,
    // Printing or an export failed; a failed save is errSaveFailed.
    errOutputFailed = 30014,
    errConnectionFailed = 30020,
    errRecordSourceFailed = 30021,
    errGroupRefused = 30030,
    errSubReportCycle = 30040,
    errSubReportTooDeep = 30041,
    errSubReportsTooMany = 30042,
    errPicturesNotShown = 30050,
    errCancelled = 30060,
    errNoRoomOnPage = 30070,
    // A paper code the engine does not know: the page is A4.
    errUnknownPaper = 30071,
};

// A page side less its two margins (twips), worked out in 64 bits and kept
// within 32: margins near the limit never wrap around to room.
qint32 roomBetween(qint32 side, qint32 before, qint32 after);

// The prefix NewControlName numbers for a kind ("Label1", "Text2" ...).
QString controlNamePrefix(int type);

// Version of this engine as text ("5.6.0") and as the report's "Version"
// number (major * 100000 + minor * 1000 + revision).
QString engineVersionText();
qint32 engineVersionNumber();

} // namespace engine
