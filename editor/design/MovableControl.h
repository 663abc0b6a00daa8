#pragma once
// What the movement outlines (movControl) read of a report control;
// TablControl provides it. Positions are twips in the container the
// outlines share with the controls.

#include <QtGlobal>

class MovableControl {
public:
    virtual ~MovableControl() = default;
    virtual qint32 OutlineSectionType() const = 0;
    virtual qint32 OutlineControlType() const = 0;
    virtual float OutlineLeft() const = 0;
    virtual float OutlineTop() const = 0;
    virtual float OutlineWidth() const = 0;
    virtual float OutlineHeight() const = 0;
    virtual bool OutlineSlantUp() const = 0;
};
