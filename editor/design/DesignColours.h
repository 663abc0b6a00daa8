#pragma once
// The system colours the design surface draws its frames, bars and markers
// in, as colour values the painting helpers take.

#include "common/vb/Colors.h"

#include <QtGlobal>

namespace DesignColours {

constexpr qint32 kButtonFace = qint32(vb::vbButtonFace);
constexpr qint32 kButtonShadow = qint32(vb::vbButtonShadow);
constexpr qint32 k3DHighlight = qint32(vb::vb3DHighlight);

} // namespace DesignColours
