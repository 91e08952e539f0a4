/*
 * Reads the Plural-Forms line of a catalogue header and works out which plural form a number
 * takes. fromHeader() finds the line, parse() takes the form count and the expression out of it,
 * and Reader turns the expression into a tree of Nodes. formFor() then evaluates that tree for
 * each n and keeps the answer within the form count. "nplurals=2; plural=(n != 1);" gives form 0
 * for 1 and form 1 for 5. Errors travel up as a null tree, with the first message kept in the
 * Reader.
 */
#include "PluralRule.h"

#include <cctype>
#include <charconv>

namespace engine {

// One node of the expression: a number, n, or an operator with one to three operands.
struct PluralRule::Node {
    enum class Op { Number, N, Not, Mul, Div, Mod, Add, Sub, Less, LessEq, Greater, GreaterEq, Eq, NotEq, And, Or, If };
    Op op = Op::Number;
    unsigned long value = 0;
    std::unique_ptr<Node> a, b, c;

    // Computes in unsigned long as C does, with comparisons and logic giving 0 or 1: for n % 10 ==
    // 1 and n = 21, Mod gives 1 and Eq gives 1. Operator nodes must have their operands set, which
    // Reader sees to by dropping a node whose operand failed.
    unsigned long eval(unsigned long n) const {
        switch (op) {
            case Op::Number: return value;
            case Op::N: return n;
            case Op::Not: return !a->eval(n);
            // This and the two below come before the common step that evaluates both operands:
            // only the chosen branch is run, and && and || stop early as in C.
            case Op::If: return a->eval(n) ? b->eval(n) : c->eval(n);
            case Op::And: return a->eval(n) && b->eval(n);
            case Op::Or: return a->eval(n) || b->eval(n);
            default: break;
        }
        const unsigned long x = a->eval(n), y = b->eval(n);
        switch (op) {
            case Op::Mul: return x * y;
            case Op::Div: return y ? x / y : 0;  // a rule that divides by zero gets no answer: the first form
            case Op::Mod: return y ? x % y : 0;
            case Op::Add: return x + y;
            // Unsigned, so 1 - 2 wraps to a huge value; as the final result, formFor() turns that
            // into the last form.
            case Op::Sub: return x - y;
            case Op::Less: return x < y;
            case Op::LessEq: return x <= y;
            case Op::Greater: return x > y;
            case Op::GreaterEq: return x >= y;
            case Op::Eq: return x == y;
            case Op::NotEq: return x != y;
            default: return 0;
        }
    }
};

namespace {

using Node = PluralRule::Node;
using Op = Node::Op;

// A recursive-descent reader of the C expression, precedence as in C. Nesting is bounded, so a
// hostile header cannot exhaust the stack.
class Reader {
public:
    explicit Reader(std::string_view text) : text_(text) {}

    // Meant to be called once per Reader, since the position, the depth and the error are not
    // reset.
    std::unique_ptr<Node> whole(std::string& error) {
        auto e = ternary();
        skip();
        // ternary() stops at the first thing it cannot use, so text left over is an error: "n 1"
        // reads n and is refused at the 1.
        if (e && at_ != text_.size()) fail("unexpected " + std::string(1, text_[at_]));
        if (!error_.empty()) {
            error = error_;
            return nullptr;
        }
        return e;
    }

private:
    static constexpr int kMaxDepth = 64;

    void skip() {
        while (at_ < text_.size() && std::isspace(static_cast<unsigned char>(text_[at_]))) ++at_;
    }
    // Moves past the token only when it matches; blanks before it are skipped either way, which
    // does no harm as no token depends on them.
    bool take(std::string_view token) {
        skip();
        if (text_.substr(at_, token.size()) != token) return false;
        // "<" is not the start of "<=", nor "=" of "==" ...
        if (token.size() == 1 && at_ + 1 < text_.size() && text_[at_ + 1] == '=' &&
            (token == "<" || token == ">" || token == "!"))
            return false;
        at_ += token.size();
        return true;
    }
    std::unique_ptr<Node> fail(const std::string& what) {
        // Only the first error is kept, as the one nearest the cause; the calls above it merely
        // pass the null on.
        if (error_.empty()) error_ = what + " at character " + std::to_string(at_ + 1);
        return nullptr;
    }
    static std::unique_ptr<Node> make(Op op, std::unique_ptr<Node> a, std::unique_ptr<Node> b = nullptr,
                                      std::unique_ptr<Node> c = nullptr) {
        auto node = std::make_unique<Node>();
        node->op = op;
        node->a = std::move(a);
        node->b = std::move(b);
        node->c = std::move(c);
        return node;
    }

    std::unique_ptr<Node> ternary() {
        // The depth grows with each parenthesis and each branch, as both come back here. It is not
        // lowered on failure, because a failure ends the whole reading.
        if (++depth_ > kMaxDepth) return fail("the expression nests too deeply");
        auto cond = binary(0);
        if (cond && take("?")) {
            auto yes = ternary();
            if (!yes) return nullptr;
            if (!take(":")) return fail("':' expected");
            // Reading the last branch with ternary() makes chains group to the right: n==1 ? 0 :
            // n==2 ? 1 : 2 puts the second choice inside the else of the first.
            auto no = ternary();
            if (!no) return nullptr;
            cond = make(Op::If, std::move(cond), std::move(yes), std::move(no));
        }
        --depth_;
        return cond;
    }

    // Binary operators by level, loosest first.
    std::unique_ptr<Node> binary(int level) {
        struct Level {
            std::string_view tokens[4];
            Op ops[4];
        };
        static const Level kLevels[] = {
            {{"||"}, {Op::Or}},
            {{"&&"}, {Op::And}},
            {{"==", "!="}, {Op::Eq, Op::NotEq}},
            {{"<=", ">=", "<", ">"}, {Op::LessEq, Op::GreaterEq, Op::Less, Op::Greater}},
            {{"+", "-"}, {Op::Add, Op::Sub}},
            {{"*", "/", "%"}, {Op::Mul, Op::Div, Op::Mod}},
        };
        constexpr int kLast = static_cast<int>(std::size(kLevels)) - 1;
        // Operands come from the next tighter level, which is what gives precedence: in n % 10 ==
        // 1 the level of == receives n % 10 as one finished operand.
        auto left = level == kLast ? unary() : binary(level + 1);
        while (left) {
            const Level& l = kLevels[level];
            int found = -1;
            // Unused places in a row are empty tokens and end the search; an empty token would
            // otherwise match anywhere.
            for (int i = 0; i < 4 && !l.tokens[i].empty() && found < 0; ++i)
                if (take(l.tokens[i])) found = i;
            if (found < 0) break;
            auto right = level == kLast ? unary() : binary(level + 1);
            if (!right) return nullptr;
            // The result becomes the new left operand, so equal operators group to the left: 10 -
            // 3 - 2 is (10 - 3) - 2 = 5.
            left = make(l.ops[found], std::move(left), std::move(right));
        }
        return left;
    }

    std::unique_ptr<Node> unary() {
        if (take("!")) {
            // Counted separately, because a run of "!" recurses here without passing through
            // ternary().
            if (++depth_ > kMaxDepth) return fail("the expression nests too deeply");
            auto operand = unary();
            --depth_;
            return operand ? make(Op::Not, std::move(operand)) : nullptr;
        }
        return primary();
    }

    std::unique_ptr<Node> primary() {
        skip();
        if (take("(")) {
            auto inner = ternary();
            if (!inner) return nullptr;
            if (!take(")")) return fail("')' expected");
            // Parentheses need no node of their own; the shape of the tree already holds the
            // grouping.
            return inner;
        }
        if (take("n")) {
            auto node = std::make_unique<Node>();
            node->op = Op::N;
            return node;
        }
        // Testing for a digit first means a sign never reaches from_chars; only decimal digits are
        // read.
        if (at_ < text_.size() && std::isdigit(static_cast<unsigned char>(text_[at_]))) {
            auto node = std::make_unique<Node>();
            auto [end, ec] = std::from_chars(text_.data() + at_, text_.data() + text_.size(), node->value);
            if (ec != std::errc()) return fail("a number too large");
            at_ = static_cast<std::size_t>(end - text_.data());
            return node;
        }
        return fail(at_ < text_.size() ? "unexpected " + std::string(1, text_[at_]) : "the expression ends early");
    }

    std::string_view text_;
    std::size_t at_ = 0;
    int depth_ = 0;
    std::string error_;
};

// The value of `key=...;` in the forms line, without the ';'.
std::string_view field(std::string_view forms, std::string_view key) {
    // The key may also turn up inside another word: "plural" is found in "nplurals" first, where
    // the 'n' before it fails `starts`, and the search goes on one character later. A value
    // without a closing ';' runs to the end of the text.
    for (std::size_t at = forms.find(key); at != std::string_view::npos; at = forms.find(key, at + 1)) {
        const bool starts = at == 0 || forms[at - 1] == ';' || std::isspace(static_cast<unsigned char>(forms[at - 1]));
        std::size_t eq = at + key.size();
        while (eq < forms.size() && forms[eq] == ' ') ++eq;
        if (!starts || eq >= forms.size() || forms[eq] != '=') continue;
        const std::size_t end = forms.find(';', eq + 1);
        return forms.substr(eq + 1, end == std::string_view::npos ? std::string_view::npos : end - eq - 1);
    }
    return {};
}

}  // namespace

PluralRule::PluralRule() {
    // plural=(n != 1)
    auto n = std::make_unique<Node>();
    n->op = Node::Op::N;
    auto one = std::make_unique<Node>();
    one->value = 1;
    expression_ = std::make_unique<Node>();
    expression_->op = Node::Op::NotEq;
    expression_->a = std::move(n);
    expression_->b = std::move(one);
}

// Defined here and not in the class because unique_ptr needs the full Node type to delete it, and
// Node is complete only in this file.
PluralRule::~PluralRule() = default;
PluralRule::PluralRule(PluralRule&&) noexcept = default;
PluralRule& PluralRule::operator=(PluralRule&&) noexcept = default;

std::optional<PluralRule> PluralRule::fromHeader(std::string_view header, std::string& error) {
    for (std::size_t start = 0; start < header.size();) {
        std::size_t end = header.find('\n', start);
        if (end == std::string_view::npos) end = header.size();
        std::string_view line = header.substr(start, end - start);
        constexpr std::string_view kKey = "Plural-Forms:";
        // The first such line decides, even when it is faulty: its error is returned and no later
        // line is tried.
        if (line.substr(0, kKey.size()) == kKey) return parse(line.substr(kKey.size()), error);
        start = end + 1;
    }
    // A header without the line is no error; it gets the default rule, n != 1.
    return PluralRule();
}

std::optional<PluralRule> PluralRule::parse(std::string_view forms, std::string& error) {
    std::string_view count = field(forms, "nplurals");
    while (!count.empty() && count.front() == ' ') count.remove_prefix(1);
    while (!count.empty() && count.back() == ' ') count.remove_suffix(1);
    std::size_t n = 0;
    auto [end, ec] = std::from_chars(count.data(), count.data() + count.size(), n);
    // The end test refuses trailing characters such as "2x". The lower limit of 1 is what lets
    // formFor() subtract 1 from the count.
    if (count.empty() || ec != std::errc() || end != count.data() + count.size() || n < 1 || n > 6) {
        error = "Plural-Forms: nplurals must be a number from 1 to 6";
        return std::nullopt;
    }
    const std::string_view expression = field(forms, "plural");
    if (expression.empty()) {
        error = "Plural-Forms: no plural expression";
        return std::nullopt;
    }
    std::string why;
    auto tree = Reader(expression).whole(why);
    if (!tree) {
        error = "Plural-Forms: the plural expression cannot be read (" + why + ")";
        return std::nullopt;
    }
    PluralRule rule;
    rule.forms_ = n;
    rule.expression_ = std::move(tree);
    return rule;
}

std::size_t PluralRule::formFor(unsigned long n) const {
    // A rule that has been moved from has no tree left and answers as the default does.
    const unsigned long form = expression_ ? expression_->eval(n) : (n != 1);
    // An expression may give more than nplurals allows; with 2 forms, a result of 5 becomes form
    // 1, the last.
    return form < forms_ ? static_cast<std::size_t>(form) : forms_ - 1;
}

}  // namespace engine
