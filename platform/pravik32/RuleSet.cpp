/*
 * Turns rule set text into statement trees and runs them against a Database. RuleSet::Parse splits
 * each line into tokens, and the Parser builds one tree per rule list by recursive descent, so a
 * syntax error surfaces before anything runs. Evaluate hands the trees to an Evaluator, which
 * walks them, looks names up in the database at each use and counts the changes. Both stages fail
 * by throwing a small local struct, which the RuleSet methods catch and turn into text. Check
 * walks the same trees without running them and gathers the names and elements the database does
 * not have.
 */
#include "platform/pravik32/RuleSet.h"

#include <cctype>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <set>
#include <sstream>

namespace pravik {

namespace {

// ---------------------------------------------------------------- syntax tree

struct Ref
{
    std::string component;
    std::string property; // with pattern: the prefix ("" for every property)
    // Zero-based. Without an index it stays 0, which reads and writes take as the first element;
    // hasElement keeps "no index" apart from "[0]", because DEFAULT then restores all elements.
    int element = 0;
    bool hasElement = false;
    bool pattern = false; // DEFAULT Component:Prefix*
    // Used by Check for its messages. An evaluation error gives the line of the running statement
    // instead.
    int line = 0;
};

// One node type serves all kinds, and kind decides which fields count. Negate and the file name
// functions use a, the four arithmetic kinds use a and b, and the others have no children.
struct Expr
{
    enum Kind {
        Number,
        Text,
        RefValue,
        Negate,
        Add,
        Sub,
        Mul,
        Div,
        FileName,
        FileTitle,
        Folder,
        Count,
        Input,
        InputID
    };
    Kind kind = Number;
    double number = 0;
    std::string text; // Text; Count: the component
    // Filled for RefValue. A Count node sets only its line, for the message of Check.
    Ref ref;
    std::unique_ptr<Expr> a, b;
};

// Compare uses op, left and right; Defined and UserSet use ref; Not uses a; And and Or use a and
// b. Pointers that a kind does not use stay null, which checkCond relies on.
struct Cond
{
    enum Kind { Compare, Defined, UserSet, Not, And, Or };
    Kind kind = Compare;
    std::string op;
    std::unique_ptr<Expr> left, right;
    Ref ref;
    std::unique_ptr<Cond> a, b;
};

} // namespace

struct Statement
{
    enum Kind { Set, Default, Create, Assign, Call, If, Fail };
    Kind kind = Set;
    int line = 0;
    Ref ref;
    std::unique_ptr<Expr> expr; // SET value, CREATE name
    // The same default as Parser::status() returns when a statement has no STATUS.
    int status = 1;
    std::string name; // CREATE and ASSIGN: component; CALL: list; FAIL: message
    std::unique_ptr<Cond> cond;
    std::vector<std::unique_ptr<Statement>> thenBody, elseBody;
};

// These members are defaulted here, after Statement is complete, because a rule list owns its
// statements through unique_ptr and destroying one needs the whole type.
RuleList::RuleList() = default;
RuleList::~RuleList() = default;
RuleList::RuleList(RuleList&&) noexcept = default;
RuleList& RuleList::operator=(RuleList&&) noexcept = default;
RuleSet::RuleSet() = default;
RuleSet::~RuleSet() = default;
RuleSet::RuleSet(RuleSet&&) noexcept = default;
RuleSet& RuleSet::operator=(RuleSet&&) noexcept = default;

namespace {

// ---------------------------------------------------------------- tokens

struct Token
{
    enum Kind { Ident, Number, String, Punct, End };
    Kind kind = End;
    std::string text;
    double number = 0;
    // One-based and counted in bytes, so a tab or one byte of a multi-byte character counts as one
    // column.
    int column = 1;
};

// Thrown by the tokenizer and the parser and caught in RuleSet::Parse, which puts the file name in
// front.
struct SyntaxError
{
    int line;
    int column;
    std::string reason;
};

// Splits one line into tokens and closes them with an End token, also for a blank line. The
// parser's peek() and next() depend on that last token to stay inside the vector.
std::vector<Token> tokenize(const std::string& line, int lineNo)
{
    std::vector<Token> out;
    size_t i = 0;
    while (i < line.size()) {
        const char c = line[i];
        const int column = static_cast<int>(i) + 1;
        // A carriage return counts as blank because the file is read in binary mode and getline
        // removes only the newline.
        if (c == ' ' || c == '\t' || c == '\r') {
            ++i;
        } else if (c == '#') {
            // Reached only outside quotes, since the text branch consumes a '#' between quotes as
            // an ordinary character.
            break;
        } else if (std::isalpha(static_cast<unsigned char>(c)) || c == '_') {
            size_t j = i;
            // The cast matters: the character functions are undefined for a negative char, which a
            // byte above 127 can be.
            while (j < line.size() && (std::isalnum(static_cast<unsigned char>(line[j])) || line[j] == '_'))
                ++j;
            out.push_back({Token::Ident, line.substr(i, j - i), 0, column});
            i = j;
        } else if (std::isdigit(static_cast<unsigned char>(c)) ||
            (c == '.' && i + 1 < line.size() && std::isdigit(static_cast<unsigned char>(line[i + 1])))) {
            size_t j = i;
            // Dots are taken without counting them, so "1.2.3" becomes one token. strtod then
            // stops after "1.2", and the end check below refuses the whole text.
            while (j < line.size() && (std::isdigit(static_cast<unsigned char>(line[j])) || line[j] == '.'))
                ++j;
            if (j < line.size() && (line[j] == 'e' || line[j] == 'E')) {
                size_t k = j + 1;
                if (k < line.size() && (line[k] == '+' || line[k] == '-'))
                    ++k;
                // The exponent is taken only if a digit follows. "2e5" is one number, while "2e+"
                // gives the number 2, the word "e" and a "+".
                if (k < line.size() && std::isdigit(static_cast<unsigned char>(line[k]))) {
                    j = k;
                    while (j < line.size() && std::isdigit(static_cast<unsigned char>(line[j])))
                        ++j;
                }
            }
            const std::string text = line.substr(i, j - i);
            char* end = nullptr;
            const double v = std::strtod(text.c_str(), &end);
            // The finite test refuses a number too large for a double, such as 1e999, which strtod
            // returns as infinity.
            if (end != text.c_str() + text.size() || !std::isfinite(v))
                throw SyntaxError{lineNo, column, "bad number '" + text + "'"};
            out.push_back({Token::Number, text, v, column});
            i = j;
        } else if (c == '"') {
            std::string text;
            size_t j = i + 1;
            bool closed = false;
            while (j < line.size()) {
                if (line[j] == '\\') {
                    if (j + 1 >= line.size() || (line[j + 1] != '"' && line[j + 1] != '\\'))
                        throw SyntaxError{lineNo, static_cast<int>(j) + 1, "unknown escape in text"};
                    text += line[j + 1];
                    j += 2;
                } else if (line[j] == '"') {
                    closed = true;
                    ++j;
                    break;
                } else {
                    text += line[j++];
                }
            }
            if (!closed)
                throw SyntaxError{lineNo, column, "text without closing quote"};
            out.push_back({Token::String, text, 0, column});
            i = j;
        } else {
            static const char* const two[] = {"==", "!=", "<=", ">="};
            std::string p(1, c);
            // A two-character operator replaces the single character, so "<=" is not read as "<"
            // and "=". A lone "!" is in neither set and is refused below.
            for (const char* t : two)
                if (line.compare(i, 2, t) == 0)
                    p = t;
            if (p.size() == 1 && std::string(":[]()=<>+-*/,").find(c) == std::string::npos)
                throw SyntaxError{lineNo, column, std::string("unexpected character '") + c + "'"};
            out.push_back({Token::Punct, p, 0, column});
            i += p.size();
        }
    }
    // The column lies one past the last character, so a message about something missing points at
    // the end of the line.
    out.push_back({Token::End, "", 0, static_cast<int>(line.size()) + 1});
    return out;
}

// ---------------------------------------------------------------- parser

struct Line
{
    // The line number in the file. Lines without tokens are dropped before parsing, so it can
    // differ from the index in lines_.
    int number;
    std::vector<Token> tokens;
};

// Recursive descent over the lines, with lineIndex_ and pos_ as the cursor. The expression and
// condition methods stay within the current line; parseFile and statement() move to the next one.
// After each such move begin() has to run before anything is peeked, because pos_ still belongs to
// the line before.
class Parser
{
public:
    explicit Parser(std::vector<Line> lines) : lines_(std::move(lines)) { }

    std::map<std::string, RuleList> parseFile()
    {
        std::map<std::string, RuleList> lists;
        while (lineIndex_ < lines_.size()) {
            begin();
            const Token listToken = peek();
            expectWord("LIST");
            RuleList list;
            list.line = lineNo();
            list.name = name("a rule list name");
            endOfLine();
            if (lists.count(list.name))
                fail(listToken, "rule list '" + list.name + "' defined twice");
            // Moves on only after the duplicate test, because fail() takes its line number from
            // the current line.
            ++lineIndex_;
            // Stops at the END line without consuming it. A stray ELSE or ENDIF at this level is
            // no terminator, so statement() refuses it as an unknown statement.
            list.body = body({"END"}, "END of rule list '" + list.name + "'");
            begin();
            expectWord("END");
            endOfLine();
            ++lineIndex_;
            lists.emplace(list.name, std::move(list));
        }
        if (lists.empty())
            throw SyntaxError{1, 1, "the rule set holds no rule list"};
        // Tested only once all lists are read, so a list may CALL one that stands further down in
        // the file.
        for (const auto& [target, at] : calls_)
            if (!lists.count(target))
                throw SyntaxError{at.line, at.column, "CALL of unknown rule list '" + target + "'"};
        return lists;
    }

private:
    struct CallSite
    {
        int line;
        int column;
    };

    void begin() { pos_ = 0; }
    const Line& line() const { return lines_[lineIndex_]; }
    int lineNo() const { return line().number; }
    const Token& peek() const { return line().tokens[pos_]; }
    // Returns the current token and steps past it, but stays on the End token once there, so
    // peek() remains valid however often this is called.
    const Token& next() { return line().tokens[pos_ == line().tokens.size() - 1 ? pos_ : pos_++]; }
    // Joins the current line's number with the column of the given token, so it has to be called
    // before lineIndex_ leaves that token's line.
    [[noreturn]] void fail(const Token& at, const std::string& reason) const
    {
        throw SyntaxError{lineNo(), at.column, reason};
    }
    // The comparison is exact: "set" is not SET. A quoted word has another token kind and never
    // matches.
    bool isWord(const char* word) const { return peek().kind == Token::Ident && peek().text == word; }
    bool isPunct(const char* p) const { return peek().kind == Token::Punct && peek().text == p; }
    void expectWord(const char* word)
    {
        if (!isWord(word))
            fail(peek(), std::string("expected ") + word);
        next();
    }
    void expectPunct(const char* p)
    {
        if (!isPunct(p))
            fail(peek(), std::string("expected '") + p + "'");
        next();
    }
    void endOfLine()
    {
        if (peek().kind != Token::End)
            fail(peek(), "unexpected '" + peek().text + "' at the end of the statement");
    }
    std::string ident(const char* what)
    {
        if (peek().kind != Token::Ident)
            fail(peek(), std::string("expected ") + what);
        return next().text;
    }
    // Unlike ident() this also takes quoted text, so a rule list name may hold blanks; an empty
    // one is refused.
    std::string name(const char* what)
    {
        if (peek().kind != Token::Ident && peek().kind != Token::String)
            fail(peek(), std::string("expected ") + what);
        if (peek().text.empty())
            fail(peek(), std::string("empty ") + what);
        return next().text;
    }
    // Accepts whole numbers from 0 to 1000000, which keeps the cast to int in range. 2.0 passes
    // and 2.5 does not; in "-1" the sign is a token of its own, so that fails as well.
    int integer(const char* what)
    {
        if (peek().kind != Token::Number || peek().number != std::floor(peek().number) || peek().number < 0 ||
            peek().number > 1e6)
            fail(peek(), std::string("expected ") + what);
        return static_cast<int>(next().number);
    }

    // Reads Component:Property with an optional [element]. With allowPattern, "Zone:Ar*" gives the
    // prefix "Ar" and "Zone:*" an empty prefix that matches every property. Without it a "*" is
    // left for the caller, so in "Zone:Area * 2" it is a multiplication.
    Ref ref(bool allowPattern)
    {
        Ref r;
        r.line = lineNo();
        r.component = ident("Component:Property");
        expectPunct(":");
        if (allowPattern && isPunct("*")) {
            next();
            r.pattern = true;
            return r;
        }
        r.property = ident("a property name after ':'");
        if (allowPattern && isPunct("*")) {
            next();
            r.pattern = true;
            return r;
        }
        if (isPunct("[")) {
            next();
            r.element = integer("an element number");
            r.hasElement = true;
            expectPunct("]");
        }
        return r;
    }

    // The STATUS part is optional and stands last in the statement. Without it nothing is consumed
    // and 1 is returned.
    int status()
    {
        if (!isWord("STATUS"))
            return 1;
        next();
        // Remembered before integer() steps on, so that a range error points at the number and not
        // behind it.
        const Token at = peek();
        const int s = integer("a data status");
        if (s < 1 || s > 8)
            fail(at, "data status must be 1 to 8");
        return s;
    }

    // The tightest level of an expression: a literal, a sign, brackets, a function or a database
    // reference. The keywords are tested before the reference branch, so a component named like
    // one of them, say COUNT, cannot be referred to in an expression.
    std::unique_ptr<Expr> factor()
    {
        auto e = std::make_unique<Expr>();
        const Token t = peek();
        if (t.kind == Token::Number) {
            next();
            e->kind = Expr::Number;
            e->number = t.number;
        } else if (t.kind == Token::String) {
            next();
            e->kind = Expr::Text;
            e->text = t.text;
        } else if (isPunct("-")) {
            next();
            e->kind = Expr::Negate;
            // Calls factor() and not term(), so the sign binds tighter than "*": -2 * 3 is (-2) *
            // 3. Repeated signs are accepted.
            e->a = factor();
        } else if (isPunct("(")) {
            next();
            // The inner expression replaces the new node; brackets shape the tree but leave no
            // node in it.
            e = expr();
            expectPunct(")");
        } else if (t.kind == Token::Ident && (t.text == "VALUE" || t.text == "DBID")) {
            next();
            e->kind = t.text == "VALUE" ? Expr::Input : Expr::InputID;
        } else if (t.kind == Token::Ident && (t.text == "FILENAME" || t.text == "FILETITLE" || t.text == "FOLDER")) {
            next();
            e->kind = t.text == "FILENAME" ? Expr::FileName : t.text == "FILETITLE" ? Expr::FileTitle : Expr::Folder;
            expectPunct("(");
            e->a = expr();
            expectPunct(")");
        } else if (t.kind == Token::Ident && t.text == "COUNT") {
            next();
            e->kind = Expr::Count;
            expectPunct("(");
            e->text = ident("a component name");
            e->ref.line = lineNo();
            expectPunct(")");
        } else if (t.kind == Token::Ident) {
            e->kind = Expr::RefValue;
            e->ref = ref(false);
        } else {
            fail(t, t.kind == Token::End ? "expected a value at the end of the line" : "expected a value");
        }
        return e;
    }

    // The loop puts the tree built so far on the left, which makes the operators group from the
    // left: 8 / 4 / 2 is (8 / 4) / 2, so 1 and not 4.
    std::unique_ptr<Expr> term()
    {
        auto e = factor();
        while (isPunct("*") || isPunct("/")) {
            auto op = std::make_unique<Expr>();
            op->kind = next().text == "*" ? Expr::Mul : Expr::Div;
            op->a = std::move(e);
            op->b = factor();
            e = std::move(op);
        }
        return e;
    }

    // Takes whole terms as operands, so 2 + 3 * 4 is 14, and groups from the left, so 10 - 4 - 3
    // is 3.
    std::unique_ptr<Expr> expr()
    {
        auto e = term();
        while (isPunct("+") || isPunct("-")) {
            auto op = std::make_unique<Expr>();
            op->kind = next().text == "+" ? Expr::Add : Expr::Sub;
            op->a = std::move(e);
            op->b = term();
            e = std::move(op);
        }
        return e;
    }

    // NOT covers just the next simple condition: in "NOT DEFINED(Zone:Area) AND VALUE > 0" the
    // comparison is not negated. An opening bracket here starts an arithmetic expression, so
    // conditions cannot be grouped with brackets.
    std::unique_ptr<Cond> simpleCond()
    {
        auto c = std::make_unique<Cond>();
        if (isWord("NOT")) {
            next();
            c->kind = Cond::Not;
            c->a = simpleCond();
        } else if (isWord("DEFINED") || isWord("USERSET")) {
            c->kind = next().text == "DEFINED" ? Cond::Defined : Cond::UserSet;
            expectPunct("(");
            c->ref = ref(false);
            expectPunct(")");
        } else {
            c->kind = Cond::Compare;
            c->left = expr();
            static const char* const ops[] = {"==", "!=", "<", "<=", ">", ">="};
            // A comparison is required. A single "=" is not in the table, so writing it for "=="
            // is a syntax error and does not turn into an assignment.
            bool found = false;
            for (const char* op : ops)
                if (isPunct(op))
                    found = true;
            if (!found)
                fail(peek(), "expected a comparison (==, !=, <, <=, >, >=)");
            c->op = next().text;
            c->right = expr();
        }
        return c;
    }

    // Lies below cond(), so AND binds tighter than OR.
    std::unique_ptr<Cond> andCond()
    {
        auto c = simpleCond();
        while (isWord("AND")) {
            next();
            auto both = std::make_unique<Cond>();
            both->kind = Cond::And;
            both->a = std::move(c);
            both->b = simpleCond();
            c = std::move(both);
        }
        return c;
    }

    // Its operands are whole AND chains: "p OR q AND r" is read as "p OR (q AND r)".
    std::unique_ptr<Cond> cond()
    {
        auto c = andCond();
        while (isWord("OR")) {
            next();
            auto either = std::make_unique<Cond>();
            either->kind = Cond::Or;
            either->a = std::move(c);
            either->b = andCond();
            c = std::move(either);
        }
        return c;
    }

    // Statements up to (not including) a line starting with a terminator.
    std::vector<std::unique_ptr<Statement>> body(
        std::initializer_list<const char*> terminators, const std::string& want)
    {
        std::vector<std::unique_ptr<Statement>> out;
        for (;;) {
            // The input ended before a terminator. The error names the last line that holds
            // tokens, and want tells which closing word is missing.
            if (lineIndex_ >= lines_.size())
                throw SyntaxError{lines_.empty() ? 1 : lines_.back().number, 1, "missing " + want};
            begin();
            // Leaves the cursor on the terminator, so the caller can see which one ended the body.
            for (const char* t : terminators)
                if (isWord(t))
                    return out;
            // statement() itself moves past the lines it used, a whole IF block included; without
            // that this loop would not advance.
            out.push_back(statement(want));
        }
    }

    // Parses one statement and leaves lineIndex_ on the line after it. The text in want names the
    // closing word of the enclosing block, for the message when a new LIST begins too early.
    std::unique_ptr<Statement> statement(const std::string& want)
    {
        auto s = std::make_unique<Statement>();
        s->line = lineNo();
        const Token t = peek();
        // A quoted or other non-word token gives an empty word, which matches no keyword and ends
        // in the last branch.
        const std::string word = t.kind == Token::Ident ? t.text : "";
        next();
        if (word == "SET") {
            s->kind = Statement::Set;
            s->ref = ref(false);
            expectPunct("=");
            s->expr = expr();
            s->status = status();
        } else if (word == "DEFAULT") {
            s->kind = Statement::Default;
            s->ref = ref(true);
        } else if (word == "CREATE") {
            s->kind = Statement::Create;
            s->name = ident("a component name");
            if (isWord("NAMED")) {
                next();
                s->expr = expr();
            }
        } else if (word == "ASSIGN") {
            s->kind = Statement::Assign;
            s->ref = ref(false);
            expectPunct("=");
            s->name = ident("the component of the object to assign");
            s->status = status();
        } else if (word == "CALL") {
            s->kind = Statement::Call;
            const Token at = peek();
            s->name = name("a rule list name");
            // The place is kept so that parseFile can report an unknown target at the name in the
            // CALL.
            calls_.push_back({s->name, {lineNo(), at.column}});
        } else if (word == "FAIL") {
            s->kind = Statement::Fail;
            if (peek().kind != Token::String)
                fail(peek(), "expected the failure's message text");
            s->name = next().text;
        } else if (word == "IF") {
            s->kind = Statement::If;
            s->cond = cond();
            expectWord("THEN");
            endOfLine();
            ++lineIndex_;
            // END is a terminator here only to give a clear message: the test below reports the
            // open IF with its line, where otherwise END would be called an unknown statement.
            s->thenBody = body({"ELSE", "ENDIF", "END"}, "ENDIF of the IF in line " + std::to_string(s->line));
            begin();
            if (isWord("END"))
                fail(peek(), "missing ENDIF of the IF in line " + std::to_string(s->line));
            if (isWord("ELSE")) {
                next();
                endOfLine();
                ++lineIndex_;
                s->elseBody = body({"ELSE", "ENDIF", "END"}, "ENDIF of the IF in line " + std::to_string(s->line));
                begin();
                // A second ELSE also ends the body, and it is refused here together with END.
                if (!isWord("ENDIF"))
                    fail(peek(), "missing ENDIF of the IF in line " + std::to_string(s->line));
            }
            // Steps over the ENDIF. This branch returns by itself because it has already moved
            // past its last line; going on to the common end of the method would skip the line
            // after ENDIF.
            next();
            endOfLine();
            ++lineIndex_;
            return s;
        } else if (word == "LIST") {
            fail(t, "missing " + want + " before the next LIST");
        } else {
            fail(t, t.kind == Token::End ? "expected a statement" : "unknown statement '" + t.text + "'");
        }
        endOfLine();
        ++lineIndex_;
        return s;
    }

    std::vector<Line> lines_;
    size_t lineIndex_ = 0;
    size_t pos_ = 0;
    std::vector<std::pair<std::string, CallSite>> calls_;
};

// ---------------------------------------------------------------- evaluation

struct EvalError
{
    // Thrown from any depth of the evaluation and caught in RuleSet::Evaluate. Nothing on the way
    // undoes database changes, so what earlier statements wrote stays.
    std::string reason;
};

// Fifteen significant digits hide the rounding of binary fractions: 0.1 gives "0.1", and a whole
// number such as 12 gives "12" without a decimal point.
std::string numberText(double v)
{
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.15g", v);
    return buffer;
}

std::string refText(const Ref& r)
{
    std::string s = r.component + ":" + r.property;
    if (r.hasElement)
        s += "[" + std::to_string(r.element) + "]";
    return s;
}

size_t lastSeparator(const std::string& path)
{
    const size_t p = path.find_last_of("/\\");
    return p == std::string::npos ? 0 : p + 1;
}

// Lives for one evaluation. It keeps references to the lists, database, context and result, which
// therefore have to outlive it, and the objects it remembers as created are forgotten with it.
class Evaluator
{
public:
    Evaluator(
        const std::map<std::string, RuleList>& lists, Database& db, const EvalContext& context, EvalResult& result)
        : lists_(lists), db_(db), context_(context), result_(result)
    {
    }

    // Serves both the first list and each CALL. An unknown name can still occur despite the
    // parser's check, because the first name comes from the caller and not from the rule file.
    void run(const std::string& name)
    {
        const auto it = lists_.find(name);
        if (it == lists_.end())
            throw EvalError{"Unknown rule list '" + name + "'."};
        // Tested before the name is added, so the chain holds at most kMaxCallDepth names. A list
        // that calls itself ends here with an error that shows the chain, and not by using up the
        // stack.
        if (static_cast<int>(chain_.size()) >= kMaxCallDepth) {
            std::string text;
            for (const std::string& n : chain_)
                text += n + " -> ";
            throw EvalError{"Rule list calls nested deeper than " + std::to_string(kMaxCallDepth) + ": " + text + name};
        }
        chain_.push_back(name);
        execute(it->second.body);
        // Skipped when an error is thrown, which does no harm: the evaluation is over then, and
        // the failed list is taken from current_.
        chain_.pop_back();
    }

    const std::string& currentList() const { return current_; }
    int currentLine() const { return line_; }

private:
    int component(const std::string& name, int line)
    {
        const int c = db_.ComponentID(name);
        if (c <= 0)
            throw EvalError{"unknown component '" + name + "'"};
        (void)line;
        return c;
    }

    // Picks the object a reference works on: first the one created last for the component in this
    // evaluation, then the context's object if the component is the context's, otherwise -1 for
    // the active one.
    int objectOf(int component) const
    {
        const auto it = objects_.find(component);
        if (it != objects_.end())
            return it->second;
        return component == context_.component ? context_.objectIndex : -1;
    }

    struct Resolved
    {
        int component;
        long id; // of the element
        int type;
        int object;
    };

    // Turns names into ids, throwing if one is unknown. The count and the type are asked with the
    // property's first id, and the element is then added to it: with a first id of 100 and three
    // elements, [2] is id 102 and [3] is refused.
    Resolved resolve(const Ref& r)
    {
        const int c = component(r.component, r.line);
        const long first = db_.PropertyID(c, r.property);
        if (first <= 0)
            throw EvalError{"unknown property '" + r.component + ":" + r.property + "'"};
        if (r.element >= db_.ElementCount(first))
            throw EvalError{
                refText(r) + " is past the property's " + std::to_string(db_.ElementCount(first)) + " element(s)"};
        return {c, first + r.element, db_.DataType(first), objectOf(c)};
    }

    // A missing value is an error here; a rule that can do without the value has to test DEFINED
    // first.
    Value read(const Ref& r)
    {
        const Resolved p = resolve(r);
        Value v;
        if (!db_.Read(p.id, p.object, v))
            throw EvalError{refText(r) + " has no value"};
        return v;
    }

    Value eval(const Expr& e)
    {
        switch (e.kind) {
        case Expr::Number:
            return Value::Number(e.number);
        case Expr::Text:
            return Value::Text(e.text);
        case Expr::RefValue:
            return read(e.ref);
        case Expr::Input:
            return Value::Number(context_.value);
        case Expr::InputID:
            return Value::Number(static_cast<double>(context_.databaseID));
        case Expr::Count:
            return Value::Number(db_.NumObjects(component(e.text, e.ref.line)));
        case Expr::Negate: {
            const Value a = eval(*e.a);
            if (a.isText)
                throw EvalError{"'-' of a text"};
            return Value::Number(-a.number);
        }
        case Expr::FileName:
        case Expr::FileTitle:
        case Expr::Folder: {
            const Value a = eval(*e.a);
            if (!a.isText)
                throw EvalError{"a file name function needs a text"};
            const size_t sep = lastSeparator(a.text);
            // The separator stays with the folder, so FOLDER(x) + FILENAME(x) gives x again.
            if (e.kind == Expr::Folder)
                return Value::Text(a.text.substr(0, sep));
            std::string file = a.text.substr(sep);
            if (e.kind == Expr::FileTitle) {
                const size_t dot = file.rfind('.');
                // Only the last extension goes: "a.tar.gz" gives "a.tar". A dot in first place is
                // kept, since cutting there would leave an empty title.
                if (dot != std::string::npos && dot > 0)
                    file.erase(dot);
            }
            return Value::Text(file);
        }
        case Expr::Add:
        case Expr::Sub:
        case Expr::Mul:
        case Expr::Div: {
            const Value a = eval(*e.a);
            const Value b = eval(*e.b);
            // "+" joins two texts. A text with a number is refused by the next test; numbers are
            // not turned into text inside an expression, only when stored in a text property.
            if (e.kind == Expr::Add && a.isText && b.isText)
                return Value::Text(a.text + b.text);
            if (a.isText || b.isText)
                throw EvalError{"arithmetic on a text"};
            if (e.kind == Expr::Div && b.number == 0)
                throw EvalError{"division by zero"};
            const double r = e.kind == Expr::Add ? a.number + b.number
                : e.kind == Expr::Sub            ? a.number - b.number
                : e.kind == Expr::Mul            ? a.number * b.number
                                                 : a.number / b.number;
            // Stops an overflow such as 1e308 * 10 here, before the infinity can be compared or
            // written.
            if (!std::isfinite(r))
                throw EvalError{"result out of range"};
            return Value::Number(r);
        }
        }
        throw EvalError{"bad expression"};
    }

    bool test(const Cond& c)
    {
        switch (c.kind) {
        case Cond::Not:
            return !test(*c.a);
        case Cond::And:
            // The right side runs only if the left is true, so "DEFINED(Zone:Area) AND Zone:Area >
            // 0" does not fail on a missing value.
            return test(*c.a) && test(*c.b);
        case Cond::Or:
            return test(*c.a) || test(*c.b);
        case Cond::Defined: {
            // resolve() still throws for an unknown component, property or element; DEFINED gives
            // false only for a known one without a value.
            const Resolved p = resolve(c.ref);
            Value v;
            return db_.Read(p.id, p.object, v);
        }
        case Cond::UserSet: {
            const Resolved p = resolve(c.ref);
            // Status 7 is also what DEFAULT leaves alone, so the two tests have to stay the same.
            return db_.Status(p.id, p.object) == 7;
        }
        case Cond::Compare: {
            const Value a = eval(*c.left);
            const Value b = eval(*c.right);
            if (a.isText != b.isText)
                throw EvalError{"comparison of a text with a number"};
            // Brings both kinds to one sign: negative, zero or positive. Texts compare by
            // character code, so case counts and "B" comes before "a"; numbers compare exactly,
            // without a tolerance.
            const int order = a.isText ? a.text.compare(b.text) : (a.number < b.number ? -1 : a.number > b.number);
            if (c.op == "==")
                return order == 0;
            if (c.op == "!=")
                return order != 0;
            if (c.op == "<")
                return order < 0;
            if (c.op == "<=")
                return order <= 0;
            if (c.op == ">")
                return order > 0;
            return order >= 0;
        }
        }
        return false;
    }

    // Fits the value to the property's type before storing it. Number properties refuse a text,
    // while the remaining types accept a number and store its text.
    void write(const Resolved& p, const Ref& r, Value v, int status)
    {
        if (p.type == 0 || p.type == 2) {
            if (v.isText)
                throw EvalError{"a text for the number " + refText(r)};
            // The database takes an int for these types, so a fraction or a number beyond that
            // range is refused and not cut: 3.0 passes, 2.5 does not.
            if (v.number != std::floor(v.number) || std::fabs(v.number) > 2147483647.0)
                throw EvalError{numberText(v.number) + " is not an integer for " + refText(r)};
        } else if (p.type == 1) {
            if (v.isText)
                throw EvalError{"a text for the number " + refText(r)};
        } else if (!v.isText) {
            v = Value::Text(numberText(v.number));
        }
        const int stored = db_.Write(p.id, p.object, v, status);
        // A negative result is a refusal and ends the evaluation. A positive one counts as a
        // change, while 0 is accepted but not counted.
        if (stored < 0)
            throw EvalError{"the database refused the value of " + refText(r)};
        if (stored > 0)
            ++result_.writes;
    }

    // Restores one property or all those with a prefix. The names are gathered first and each is
    // then resolved like a single reference, so an error in a later one leaves the earlier ones
    // already restored.
    void defaultProperties(const Ref& r)
    {
        const int c = component(r.component, r.line);
        std::vector<std::string> names;
        if (r.pattern) {
            // Compares only as many characters as the prefix has. An empty prefix fits every name,
            // and a name shorter than the prefix does not fit.
            for (const std::string& n : db_.PropertyNames(c))
                if (n.compare(0, r.property.size(), r.property) == 0)
                    names.push_back(n);
            if (names.empty())
                throw EvalError{"no property of " + r.component + " starts with '" + r.property + "'"};
        } else {
            names.push_back(r.property);
        }
        for (const std::string& n : names) {
            Ref one = r;
            one.property = n;
            one.pattern = false;
            const Resolved p = resolve(one);
            // With an index, p.id already is that element, so the loop runs once. Without one p.id
            // is the first element, and the loop covers them all.
            const int count = r.hasElement ? 1 : db_.ElementCount(p.id);
            for (int i = 0; i < count; ++i) {
                // Such an element keeps its value and does not count as a write.
                if (db_.Status(p.id + i, p.object) == 7)
                    continue;
                if (!db_.RestoreDefault(p.id + i, p.object))
                    throw EvalError{"the database could not default " + r.component + ":" + n};
                ++result_.writes;
            }
        }
    }

    // Runs the statements in order and calls itself for IF branches and, through run(), for CALL.
    // There is no early return: a list ends at its last statement or by an error.
    void execute(const std::vector<std::unique_ptr<Statement>>& body)
    {
        for (const auto& s : body) {
            // Set anew for each statement, because a CALL leaves both at the called list's last
            // statement. They tell Evaluate where an error arose.
            current_ = chain_.back();
            line_ = s->line;
            switch (s->kind) {
            case Statement::Set:
                // The target is resolved and the value computed before write() begins, so an error
                // in either leaves the property unchanged.
                write(resolve(s->ref), s->ref, eval(*s->expr), s->status);
                break;
            case Statement::Default:
                defaultProperties(s->ref);
                break;
            case Statement::Create: {
                const int c = component(s->name, s->line);
                std::string objectName;
                if (s->expr) {
                    const Value v = eval(*s->expr);
                    if (!v.isText)
                        throw EvalError{"an object name must be a text"};
                    objectName = v.text;
                }
                const int index = db_.CreateObject(c, objectName);
                if (index < 0)
                    throw EvalError{"the database could not create a " + s->name + " object"};
                // From here on references to this component mean the new object, also in called
                // lists and after returning from them. A second CREATE of the same component
                // replaces the entry.
                objects_[c] = index;
                ++result_.writes;
                break;
            }
            case Statement::Assign: {
                const Resolved p = resolve(s->ref);
                if (p.type != 4)
                    throw EvalError{refText(s->ref) + " is not an object reference"};
                const int c = component(s->name, s->line);
                const int referenced = db_.ReferencedComponent(p.id);
                // A referenced component of 0 or less sets no limit, so any component is accepted
                // then.
                if (referenced > 0 && referenced != c)
                    throw EvalError{refText(s->ref) + " does not refer to " + s->name + " objects"};
                // Unlike a read or write, ASSIGN needs a real index to get a name, so -1 is
                // replaced by the active object. The range test then covers both sources,
                // including a context index past the last object.
                int index = objectOf(c);
                if (index < 0)
                    index = db_.ActiveIndex(c);
                if (index < 0 || index >= db_.NumObjects(c))
                    throw EvalError{"no " + s->name + " object to assign"};
                // The reference is stored as the object's name, not its index.
                write(p, s->ref, Value::Text(db_.ObjectName(c, index)), s->status);
                break;
            }
            case Statement::Call:
                // The called list runs in this same evaluator, so it sees the same context and the
                // objects created so far.
                run(s->name);
                break;
            case Statement::If:
                if (test(*s->cond))
                    execute(s->thenBody);
                else
                    execute(s->elseBody);
                break;
            case Statement::Fail:
                throw EvalError{s->name};
            }
        }
    }

    const std::map<std::string, RuleList>& lists_;
    Database& db_;
    // Kept as a reference, so the caller's context has to last for the whole evaluation.
    const EvalContext& context_;
    EvalResult& result_;
    std::map<int, int> objects_; // objects created by the evaluation
    // The lists now running, outermost first; its size is the call depth.
    std::vector<std::string> chain_;
    std::string current_;
    // Stays 0 until a statement starts, which Evaluate reads as an error without a place in the
    // file.
    int line_ = 0;
};

// Makes the same tests as Evaluator::resolve but adds a message instead of throwing, so one pass
// can report many problems. A change to the rules in one belongs in the other too.
void checkRef(Database& db, const Ref& r, const std::string& file, std::vector<std::string>& out)
{
    const std::string where = file + ":" + std::to_string(r.line) + ": ";
    const int c = db.ComponentID(r.component);
    if (c <= 0) {
        out.push_back(where + "unknown component '" + r.component + "'");
        // Stops here because the property lookups below need a valid component id.
        return;
    }
    if (r.pattern) {
        bool any = false;
        for (const std::string& n : db.PropertyNames(c))
            any = any || n.compare(0, r.property.size(), r.property) == 0;
        if (!any)
            out.push_back(where + "no property of " + r.component + " starts with '" + r.property + "'");
        return;
    }
    const long id = db.PropertyID(c, r.property);
    if (id <= 0)
        out.push_back(where + "unknown property '" + r.component + ":" + r.property + "'");
    else if (r.element >= db.ElementCount(id))
        out.push_back(where + refText(r) + " is past the property's elements");
}

// Accepts null, so callers can pass children and optional expressions without testing them, and
// this also ends the recursion.
void checkExpr(Database& db, const Expr* e, const std::string& file, std::vector<std::string>& out)
{
    if (!e)
        return;
    if (e->kind == Expr::RefValue)
        checkRef(db, e->ref, file, out);
    if (e->kind == Expr::Count && db.ComponentID(e->text) <= 0)
        out.push_back(file + ":" + std::to_string(e->ref.line) + ": unknown component '" + e->text + "'");
    checkExpr(db, e->a.get(), file, out);
    checkExpr(db, e->b.get(), file, out);
}

// Visits all possible children whatever the kind is; those the kind does not use are null and
// return at once.
void checkCond(Database& db, const Cond* c, const std::string& file, std::vector<std::string>& out)
{
    if (!c)
        return;
    if (c->kind == Cond::Defined || c->kind == Cond::UserSet)
        checkRef(db, c->ref, file, out);
    checkExpr(db, c->left.get(), file, out);
    checkExpr(db, c->right.get(), file, out);
    checkCond(db, c->a.get(), file, out);
    checkCond(db, c->b.get(), file, out);
}

// Looks at both branches of an IF, whichever an evaluation would take. A CALL is not followed:
// Check visits each list itself, and following calls would not end for lists that call each other.
void checkBody(Database& db, const std::vector<std::unique_ptr<Statement>>& body, const std::string& file,
    std::vector<std::string>& out)
{
    for (const auto& s : body) {
        if (s->kind == Statement::Set || s->kind == Statement::Default || s->kind == Statement::Assign)
            checkRef(db, s->ref, file, out);
        if ((s->kind == Statement::Create || s->kind == Statement::Assign) && db.ComponentID(s->name) <= 0)
            out.push_back(file + ":" + std::to_string(s->line) + ": unknown component '" + s->name + "'");
        checkExpr(db, s->expr.get(), file, out);
        checkCond(db, s->cond.get(), file, out);
        checkBody(db, s->thenBody, file, out);
        checkBody(db, s->elseBody, file, out);
    }
}

} // namespace

// Works on locals and changes the members only after the whole text has parsed, so on failure the
// object keeps its earlier lists and file name.
bool RuleSet::Parse(const std::string& text, const std::string& fileName, std::string& error)
{
    try {
        std::vector<Line> lines;
        // A byte-order mark some editors put first.
        std::istringstream in(text.compare(0, 3, "\xEF\xBB\xBF") == 0 ? text.substr(3) : text);
        std::string raw;
        int number = 0;
        while (std::getline(in, raw)) {
            ++number;
            // Refused early because names are later handed on as C strings, which would end at the
            // NUL.
            if (raw.find('\0') != std::string::npos)
                throw SyntaxError{number, static_cast<int>(raw.find('\0')) + 1, "NUL character"};
            std::vector<Token> tokens = tokenize(raw, number);
            // A single token is just the End mark of a blank or comment line. Dropping those lines
            // means that the parser finds a real token at the start of each line.
            if (tokens.size() > 1)
                lines.push_back({number, std::move(tokens)});
        }
        Parser parser(std::move(lines));
        std::map<std::string, RuleList> lists = parser.parseFile();
        lists_ = std::move(lists);
        fileName_ = fileName;
        error.clear();
        return true;
    } catch (const SyntaxError& e) {
        // The form is file:line:column: reason, for example rules.txt:3:5: expected '='.
        error = fileName + ":" + std::to_string(e.line) + ":" + std::to_string(e.column) + ": " + e.reason;
        return false;
    }
}

bool RuleSet::Read(const std::string& path, std::string& error)
{
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        // Line and column 0 keep the usual message form where no place in the text applies.
        error = path + ":0:0: cannot open the rule set file";
        return false;
    }
    std::ostringstream text;
    text << in.rdbuf();
    // Only a real read error counts. An empty file passes this test, and Parse then reports that
    // the set holds no rule list.
    if (in.bad()) {
        error = path + ":0:0: cannot read the rule set file";
        return false;
    }
    return Parse(text.str(), path, error);
}

bool RuleSet::HasList(const std::string& name) const { return lists_.count(name) != 0; }

// The names come out sorted, because the lists are kept in a std::map, and not in file order.
std::vector<std::string> RuleSet::ListNames() const
{
    std::vector<std::string> out;
    for (const auto& entry : lists_)
        out.push_back(entry.first);
    return out;
}

// Asks the database only for ids, names and element counts and changes nothing. An empty result
// means that no unknown name or element was found; missing values and wrong types still show up
// only in an evaluation.
std::vector<std::string> RuleSet::Check(Database& db) const
{
    std::vector<std::string> out;
    for (const auto& entry : lists_)
        checkBody(db, entry.second.body, fileName_, out);
    return out;
}

// Runs one list and turns an EvalError into a failed result. The result's write count is kept up
// to date during the run, so after a failure it still tells how many changes were made before it.
EvalResult RuleSet::Evaluate(const std::string& name, const EvalContext& context, Database& db) const
{
    EvalResult result;
    Evaluator evaluator(lists_, db, context, result);
    try {
        evaluator.run(name);
        result.ok = true;
    } catch (const EvalError& e) {
        result.ok = false;
        result.failedList = evaluator.currentList();
        result.failedLine = evaluator.currentLine();
        result.reason = e.reason;
        // Without a started statement, as with an unknown first list, there is no place to name
        // and the message is the bare reason.
        if (result.failedLine > 0)
            result.message = fileName_ + ":" + std::to_string(result.failedLine) + ": rule list '" + result.failedList +
                "': " + e.reason;
        else
            result.message = e.reason;
    }
    return result;
}

} // namespace pravik
