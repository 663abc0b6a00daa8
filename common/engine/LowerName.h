#pragma once
// The lower-case form of a name, as QString::toLower() gives it. Property
// names are short and ASCII nearly always: those are lowered into a buffer
// of the object instead of a new string, as every property read asks.

#include <QString>

namespace engine {

class LowerName {
public:
    explicit LowerName(const QString& name);
    LowerName(const LowerName&) = delete;
    LowerName& operator=(const LowerName&) = delete;
    // Refers to the buffer: compare or look up with it, never keep it.
    const QString& text() const { return m_text; }

private:
    static constexpr qsizetype BufferSize = 48;
    char16_t m_buffer[BufferSize];
    QString m_text;
};

} // namespace engine
