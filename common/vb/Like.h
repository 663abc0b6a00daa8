#pragma once
// The Like operator: "*" any run of characters, "?" any one character,
// "#" one digit 0-9, "[list]" one character of the list, "[!list]" one
// character not in it. A list holds characters and ascending ranges ("a-z");
// "-" first or last in a list and "!" after the first place are plain
// characters; "[]" matches nothing (the empty text between two characters).
// Any special character is matched literally inside brackets ("[*]", "[[]").

#include "common/vb/Variant.h"

#include <functional>
#include <memory>

namespace vb {

// The longest pattern Like takes. A pattern is a few characters typed or
// joined from a field; a longer one, a text of megabytes given where a
// pattern belongs, is refused before any work on it.
constexpr qsizetype MaxLikePattern = 65536;

// Whether text matches pattern. CompareMode::Text ignores case (ranges too).
// A malformed pattern (an unclosed "[", a descending range "[z-a]") is
// vb::Error 93 "Invalid pattern string", whatever the text; so is a pattern
// longer than MaxLikePattern, its description naming the bound.
// `poll` is called every some ten thousand steps of the parse and the match,
// which over long texts takes as many steps as text and pattern characters
// multiplied: it may end the match by throwing.
bool Like(const QString& text, const QString& pattern, CompareMode mode = CompareMode::Binary,
          const std::function<void()>& poll = nullptr);

// A pattern parsed once and matched against many texts (one per process,
// one per row), so that a long pattern is not read again for each text.
// Parsing throws as Like does; each match polls as Like does.
class LikePattern {
public:
    explicit LikePattern(const QString& pattern, const std::function<void()>& poll = nullptr);
    ~LikePattern();
    LikePattern(LikePattern&&) noexcept;
    LikePattern& operator=(LikePattern&&) noexcept;
    bool Matches(const QString& text, CompareMode mode = CompareMode::Binary,
                 const std::function<void()>& poll = nullptr) const;

private:
    struct Parsed;
    std::unique_ptr<Parsed> m_parsed;
};

} // namespace vb
