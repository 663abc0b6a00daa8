#pragma once
// Helpers for the vb tests: the error number a call throws, and a default
// locale held for the life of a scope.

#include "common/vb/Variant.h"

#include <QLocale>

#include <functional>

namespace vbtest {

// 0 when the call returns; the vb::Error number when it throws one.
inline int errorOf(const std::function<void()>& call)
{
    try {
        call();
    } catch (const vb::Error& e) {
        return e.number();
    }
    return 0;
}

class LocaleScope {
public:
    explicit LocaleScope(const QLocale& locale) : m_saved(QLocale()) { QLocale::setDefault(locale); }
    ~LocaleScope() { QLocale::setDefault(m_saved); }
    LocaleScope(const LocaleScope&) = delete;
    LocaleScope& operator=(const LocaleScope&) = delete;

private:
    QLocale m_saved;
};

inline QLocale english() { return QLocale(QLocale::English, QLocale::UnitedStates); }
inline QLocale german() { return QLocale(QLocale::German, QLocale::Germany); }

} // namespace vbtest
