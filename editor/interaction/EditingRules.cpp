/*
 * Editing rules that need no window: rounding twips to a Long, the centimetre read-out, the
 * expression form, sub-report file candidates, default insert sizes, the key-step guard and
 * spacing positions. SpacingMoves sorts the controls along the chosen axis, measures their overall
 * extent and total size in whole twips through whole, then works out each control's new position
 * after the first. Every position it writes passes through whole, so a value beyond a Long raises
 * an overflow rather than wrapping.
 */
#include "editor/interaction/EditingRules.h"

#include "common/expredit/ExpressionText.h"

#include "common/utility/UtilityFiles.h"
#include "common/vb/Units.h"
#include "common/vb/Variant.h"

#include <QLocale>

#include <algorithm>
#include <cmath>
#include <limits>

namespace interaction {

namespace {

// Control type codes matched by DefaultInsertSize; any other code gets no default size.
constexpr int TypeLabel = 100, TypeRectangle = 101, TypeLine = 102, TypeImage = 103, TypeOption = 105,
              TypeCheckBox = 106, TypeTextBox = 109, TypeSubReport = 112, TypeObjectFrame = 114,
              TypeRichText = 161;

} // namespace

qint32 whole(double twips)
{
    // CLng's rounding and range, without a variant made for each of the
    // four sides of every control a gesture places.
    const double rounded = vb::roundHalfEven(twips);
    // The negated range test also sends NaN to the overflow, since every comparison with NaN is
    // false.
    if (!(rounded >= double(std::numeric_limits<qint32>::min()) && rounded <= double(std::numeric_limits<qint32>::max())))
        throw vb::Error(vb::errOverflow);
    return qint32(rounded);
}

QString ReadoutPair(double firstTwips, double secondTwips)
{
    // A default QLocale supplies the user's decimal separator; two decimals are always shown.
    const auto cm = [](double twips) { return QLocale().toString(vb::shownCentimetres(twips), 'f', 2); };
    return cm(firstTwips) + QStringLiteral(" x ") + cm(secondTwips);
}

QString NormaliseExpression(const QString& text)
{
    return expredit::textForEditing(text);
}

QStringList SubReportCandidates(const QString& resolvedPath, const QString& reportFile, const QString& programFolder)
{
    UtilityGlobal::PathParts parts;
    UtilityGlobal::SplitPath(resolvedPath, parts);
    // Only the file name is kept; the resolved path's drive and folder are dropped for the other
    // candidates.
    const QString fileName = parts.BaseName + QLatin1Char('.') + parts.Extension;
    QStringList candidates{resolvedPath};
    if (!reportFile.isEmpty()) {
        UtilityGlobal::PathParts own;
        UtilityGlobal::SplitPath(reportFile, own);
        // A report without a folder (never saved) adds no candidate beside itself, leaving the
        // resolved path first and the program folder last.
        if (!(own.Drive + own.Folder).isEmpty())
            candidates << UtilityGlobal::CombinePath(own.Drive + own.Folder, fileName);
    }
    candidates << UtilityGlobal::CombinePath(programFolder, fileName);
    return candidates;
}

std::optional<InsertSize> DefaultInsertSize(int controlType)
{
    switch (controlType) {
    case TypeLabel:
    case TypeTextBox:
    case TypeRichText: return InsertSize{vb::millimetresToTwips(20), vb::millimetresToTwips(5)};
    case TypeRectangle:
    case TypeImage:
    case TypeObjectFrame:
    case TypeSubReport: return InsertSize{vb::millimetresToTwips(20), vb::millimetresToTwips(20)};
    // A line starts with no height, so it lies flat.
    case TypeLine: return InsertSize{vb::millimetresToTwips(30), 0};
    case TypeOption:
    // Sixteen pixels each way, converted to twips.
    case TypeCheckBox: return InsertSize{16.0 * vb::TwipsPerPixel, 16.0 * vb::TwipsPerPixel};
    default: return std::nullopt;
    }
}

bool KeyStepRefused(const KeyStepControl& control, int key, bool sizeMode, double step, double reportWidth)
{
    switch (key) {
    // Left shrinks the width in size mode and moves the control otherwise; left 30 with step 45
    // gives -15, so the step is refused.
    case KeyLeft: return (sizeMode ? control.width : control.left) - step < 0;
    // Right checks the right edge in both modes, since growing and moving both push it outward.
    case KeyRight: return control.left + control.width + step > reportWidth;
    case KeyUp: return (sizeMode ? control.height : control.relativeTop) - step < 0;
    default: return false;
    }
}

std::vector<SpacingMove> SpacingMoves(const std::vector<SpacingControl>& controls, bool horizontal, int type,
                                      double gridStep)
{
    const size_t n = controls.size();
    if (n < 2)
        return {};
    // Extents start unset (-1); sums are whole twips after each addition.
    qint32 lowest = -1, highest = -1, sizes = 0;
    for (const SpacingControl& c : controls) {
        const qint32 start = whole(horizontal ? c.left : c.top);
        const qint32 end = whole(horizontal ? c.left + c.width : c.top + c.height);
        if (lowest == -1 || start < lowest)
            lowest = start;
        if (highest == -1 || end > highest)
            highest = end;
        // Rounded after each addition, so the sum stays in whole twips.
        sizes = whole(sizes + (horizontal ? c.width : c.height));
    }
    std::vector<size_t> order(n);
    for (size_t i = 0; i < n; ++i)
        order[i] = i;
    // A stable sort keeps collection order for equal positions; vertical order uses the surface
    // top, but positions are written band-relative.
    std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) {
        return horizontal ? controls[a].left < controls[b].left : controls[a].top < controls[b].top;
    });
    // For example, lowest 0, highest 3000, sizes 2000 and three controls give floor(1000 / 2) =
    // 500.
    const double gap = std::floor(double(highest - lowest - sizes) / double(n - 1));
    const auto ownPosition = [&](size_t i) { return horizontal ? controls[i].left : controls[i].relativeTop; };
    const auto extent = [&](size_t i) { return horizontal ? controls[i].width : controls[i].height; };
    std::vector<SpacingMove> moves;
    moves.reserve(n - 1);
    double previous = ownPosition(order[0]);
    for (size_t k = 1; k < n; ++k) {
        const size_t current = order[k];
        const double before = previous + extent(order[k - 1]);
        double position = ownPosition(current);
        switch (type) {
        // The last control keeps its place, so the outer extent is unchanged.
        case 1: position = k + 1 < n ? before + gap : ownPosition(current); break;
        // The k-th control in order moves k grid steps.
        case 2: position = ownPosition(current) + double(k) * gridStep; break;
        case 3: position = ownPosition(current) - double(k) * gridStep; break;
        // Placed against the end of the control before it.
        case 4: position = before; break;
        default: break;
        }
        const qint32 written = whole(position);
        moves.push_back({current, written});
        // The rounded value carries on, so the next control's 'before' is measured from it.
        previous = written;
    }
    return moves;
}

} // namespace interaction
