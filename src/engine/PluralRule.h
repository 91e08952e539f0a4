#pragma once
// The plural rule of a gettext catalogue: the C expression of its "Plural-Forms" header
// ("nplurals=2; plural=(n != 1);"), which gives the form of a text for a number n.
#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace engine {

class PluralRule {
public:
    // English's rule: two forms, the first for 1.
    PluralRule();
    ~PluralRule();
    PluralRule(PluralRule&&) noexcept;
    PluralRule& operator=(PluralRule&&) noexcept;

    // From a catalogue's header (its "Plural-Forms" line); a header without one gives English's
    // rule. nullopt, with `error` saying what is wrong, when the line is there but cannot be read.
    static std::optional<PluralRule> fromHeader(std::string_view header, std::string& error);
    // From "nplurals=N; plural=EXPR;". Operators: ?: || && == != < <= > >= + - * / % ! and
    // parentheses, with n and whole numbers.
    static std::optional<PluralRule> parse(std::string_view forms, std::string& error);

    std::size_t forms() const { return forms_; }
    // The form for n: always below forms() (a rule that gives more falls back to the last form).
    std::size_t formFor(unsigned long n) const;

    struct Node;

private:
    std::size_t forms_ = 2;
    std::unique_ptr<Node> expression_;
};

}  // namespace engine
