#pragma once
// The printer's paper codes (the dmPaperSize of a device mode, the report's
// "PageSize") and the size of each paper, upright, in twips: the codes 1 to
// 41 every printer system knows, and the common ones above them.

#include <QSize>

#include <optional>

namespace engine {

// Width and height of the paper of a code; none for a code not in the table.
std::optional<QSize> paperSizeOfCode(int code);

// The paper a report prints on when its code is unknown: A4.
constexpr int DefaultPaperCode = 9;

} // namespace engine
