#pragma once
// The owner of a conversion: the receiver of the conversion core's
// progress and error messages. The automation class Application and the
// converter window are the two owners; only an Application also keeps the
// list of converted subreports (see NoteSubReport).

#include <QString>

namespace converter {

class ConversionOwner {
public:
    virtual ~ConversionOwner() = default;
    virtual void AddMsg(const QString& message) = 0;
    // Whether a person watches the run and may be asked in a message
    // window; an automation run has nobody, so its problems become lines.
    virtual bool Attended() const = 0;
};

// Adds name to the owner's subreport list when the owner is an Application;
// other owners keep no list.
void NoteSubReport(ConversionOwner& owner, const QString& name);

} // namespace converter
