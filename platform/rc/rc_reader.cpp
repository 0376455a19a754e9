// Reading a resource script: the preprocessor, the tokens and the statements.
#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <set>
#include <sstream>

#include "internal/bytes.h"
#include "rc_script.h"

namespace fs = std::filesystem;

namespace rc {
namespace {

// The kind decides how the parser reads a token. Word covers keywords, names and bare file names
// alike, Punct is an operator or bracket of one or two characters, and End is made by the parser
// to mark the end of its input, as Tokenize never produces it.
enum class Tok { Word, Number, String, Punct, End };

// One token with the place it was used. The place serves error messages, and FileResource also
// looks for files relative to the folder of file.
struct Token {
    Tok kind = Tok::End;
    std::string text;  // word, punctuation or the decoded string
    // The value of a Number. Tokenize refuses anything above 0xFFFFFFFF, so the cast to 32 bits
    // loses nothing.
    uint32_t value = 0;
    // Set by an L or l suffix. InlineData then stores four bytes for the number instead of two.
    bool isLong = false;
    std::string file;
    int line = 0;
};

// What Fail throws and ReadScript catches. It is not derived from std::exception, so it needs its
// own catch clause there.
struct Failure {
    std::string message;
};

[[noreturn]] void Fail(const std::string& file, int line, const std::string& what) {
    throw Failure{file + ":" + std::to_string(line) + ": error: " + what};
}

std::string Upper(std::string_view text) {
    return platform::bytes::AsciiUpper(text);
}

// Reads in binary, so that sizes and offsets computed from the result match the bytes on disk. The
// callers drop carriage returns themselves where they read text.
bool ReadFile(const std::string& path, std::string* out) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::ostringstream s;
    s << in.rdbuf();
    *out = s.str();
    // Only the input stream is tested. For an empty file the insertion above sets the fail bit on
    // the output stream s, not on in, so an empty file counts as read and gives an empty string.
    return !in.bad();
}

// The cast matters: the ctype functions are undefined for negative values, which a plain char
// above 0x7F can be.
bool IsWordStart(char c) {
    return std::isalpha(static_cast<unsigned char>(c)) || c == '_';
}
// Dots and both slashes belong to words, so that an unquoted path such as res\app.ico arrives as
// one Word token that FileResource can use as it is.
bool IsWordChar(char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '.' || c == '\\' ||
           c == '/';
}

// Turns one logical line (comments already removed) into tokens.
void Tokenize(const std::string& text, const std::string& file, int line, std::vector<Token>* out) {
    size_t i = 0;
    while (i < text.size()) {
        char c = text[i];
        if (std::isspace(static_cast<unsigned char>(c))) {
            ++i;
            continue;
        }
        Token t;
        t.file = file;
        t.line = line;
        // The L prefix is dropped and the text is read as an ordinary one. This test has to come
        // before the word branch, which would otherwise take the L as a name.
        if (c == '"' || (c == 'L' && i + 1 < text.size() && text[i + 1] == '"')) {
            if (c == 'L') ++i;
            ++i;
            std::string s;
            bool closed = false;
            while (i < text.size()) {
                char d = text[i++];
                if (d == '"') {
                    // A doubled quote stands for one quote and does not end the text: "a""b" gives
                    // a"b.
                    if (i < text.size() && text[i] == '"') {
                        s += '"';
                        ++i;
                        continue;
                    }
                    closed = true;
                    break;
                }
                if (d == '\\' && i < text.size()) {
                    char e = text[i++];
                    switch (e) {
                        case 'n':
                            s += '\n';
                            break;
                        case 't':
                            s += '\t';
                            break;
                        case 'r':
                            s += '\r';
                            break;
                        case 'a':
                            s += '\a';
                            break;
                        case '\\':
                            s += '\\';
                            break;
                        case '"':
                            s += '"';
                            break;
                        // One or two hex digits follow. For \x41 the loop computes 4 * 16 + 1 =
                        // 65, the letter A. With no digit at all the result is a NUL, which
                        // StringTable later refuses.
                        case 'x': {
                            int v = 0, n = 0;
                            while (n < 2 && i < text.size() &&
                                   std::isxdigit(static_cast<unsigned char>(text[i]))) {
                                char h = static_cast<char>(std::tolower(text[i++]));
                                v = v * 16 + (h <= '9' ? h - '0' : h - 'a' + 10);
                                ++n;
                            }
                            s += static_cast<char>(v);
                            break;
                        }
                        default:
                            // Up to three octal digits, the first already in e. \101 gives 1, then
                            // 8, then 65, the letter A. Three digits can exceed a byte, so \777
                            // (511) is cut to 255.
                            if (e >= '0' && e <= '7') {
                                int v = e - '0', n = 1;
                                while (n < 3 && i < text.size() && text[i] >= '0' &&
                                       text[i] <= '7') {
                                    v = v * 8 + (text[i++] - '0');
                                    ++n;
                                }
                                s += static_cast<char>(v & 0xFF);
                            } else {
                                // An unknown escape keeps its backslash, so "\d" stays two
                                // characters.
                                s += '\\';
                                s += e;
                            }
                    }
                    continue;
                }
                s += d;
            }
            // A text must close on its own logical line, because Tokenize sees one such line at a
            // time.
            if (!closed) Fail(file, line, "a text has no closing quote");
            t.kind = Tok::String;
            t.text = s;
        } else if (std::isdigit(static_cast<unsigned char>(c))) {
            // Held in 64 bits and tested after each digit: v is at most 0xFFFFFFFF before the next
            // step, so multiplying by 16 or 10 cannot overflow before the test catches it.
            uint64_t v = 0;
            size_t start = i;
            if (c == '0' && i + 1 < text.size() && (text[i + 1] == 'x' || text[i + 1] == 'X')) {
                i += 2;
                while (i < text.size() && std::isxdigit(static_cast<unsigned char>(text[i]))) {
                    char h = static_cast<char>(std::tolower(text[i++]));
                    v = v * 16 + static_cast<uint64_t>(h <= '9' ? h - '0' : h - 'a' + 10);
                    if (v > 0xFFFFFFFFull) Fail(file, line, "a number is too large");
                }
            } else {
                // A leading zero has no special meaning here: 010 is ten.
                while (i < text.size() && std::isdigit(static_cast<unsigned char>(text[i]))) {
                    v = v * 10 + static_cast<uint64_t>(text[i++] - '0');
                    if (v > 0xFFFFFFFFull) Fail(file, line, "a number is too large");
                }
            }
            // Suffix letters may come in any number and order. U is accepted and has no effect,
            // while L sets isLong.
            while (i < text.size() &&
                   (text[i] == 'L' || text[i] == 'l' || text[i] == 'U' || text[i] == 'u')) {
                if (text[i] == 'L' || text[i] == 'l') t.isLong = true;
                ++i;
            }
            // What looked like a number goes on with word characters, so the whole run from start
            // becomes a Word and the value in v is dropped. For 1.ico the digits end at the dot,
            // and the token's text is 1.ico.
            if (i < text.size() && IsWordChar(text[i])) {
                // A bare file name that starts with a digit, such as 1.ico.
                while (i < text.size() && IsWordChar(text[i])) ++i;
                t.kind = Tok::Word;
                t.text = text.substr(start, i - start);
            } else {
                t.kind = Tok::Number;
                t.value = static_cast<uint32_t>(v);
                t.text = text.substr(start, i - start);
            }
        } else if (IsWordStart(c) || c == '.' || c == '\\' || c == '/') {
            size_t start = i;
            while (i < text.size() && IsWordChar(text[i])) ++i;
            t.kind = Tok::Word;
            t.text = text.substr(start, i - start);
        } else {
            // The two-character operators are tried after the single character is set, and replace
            // it on a match, so << is one token and not two. compare shortens its range at the end
            // of the text, so a last character is no problem. Other characters also become Punct;
            // refusing them is left to the parser.
            static const char* twoChar[] = {"<<", ">>", "&&", "||", "==", "!=", "<=", ">="};
            t.kind = Tok::Punct;
            t.text = std::string(1, c);
            for (const char* op : twoChar)
                if (text.compare(i, 2, op) == 0) t.text = op;
            i += t.text.size();
        }
        out->push_back(std::move(t));
    }
}

// Removes comments from a whole file, keeping line breaks and the insides of strings.
std::string StripComments(const std::string& src) {
    std::string out;
    out.reserve(src.size());
    bool inString = false;
    for (size_t i = 0; i < src.size(); ++i) {
        char c = src[i];
        if (inString) {
            out += c;
            if (c == '"') inString = false;
            // A line break ends the string state, so a quote without a partner affects the rest of
            // its own line and not the comments of the lines below.
            if (c == '\n') inString = false;
            continue;
        }
        if (c == '"') {
            inString = true;
            out += c;
        } else if (c == '/' && i + 1 < src.size() && src[i + 1] == '/') {
            while (i < src.size() && src[i] != '\n') ++i;
            // The line break is put back because the line numbers in messages are counted on the
            // stripped text.
            if (i < src.size()) out += '\n';
        } else if (c == '/' && i + 1 < src.size() && src[i + 1] == '*') {
            i += 2;
            while (i + 1 < src.size() && !(src[i] == '*' && src[i + 1] == '/')) {
                // Line breaks inside a block comment are kept for the same reason: a comment over
                // three lines still yields two breaks.
                if (src[i] == '\n') out += '\n';
                ++i;
            }
            ++i;
            out += ' ';
        } else {
            out += c;
        }
    }
    return out;
}

// Works in two passes over shared state. ReadFileTokens runs the preprocessor, follows includes
// and appends the expanded tokens of the script to tokens_; Parse then walks tokens_ with pos_ and
// adds strings and entries to the Script. Parse must come second, as it expects the tokens to be
// complete. Errors leave either pass, and the constructor, through Fail.
class Reader {
  public:
    Reader(const Options& options, Script* script) : options_(options), script_(script) {
        // As the system's resource compiler does, so that headers shared with C++ can leave out
        // what a resource script cannot read.
        macros_["RC_INVOKED"] = {};
        // Command line definitions are tokenized like the body of a #define. An empty value gives
        // an empty body, so the name counts as defined and vanishes where it is used in the
        // script. A definition of RC_INVOKED here replaces the one above.
        for (const auto& [name, value] : options.defines) {
            std::vector<Token> tokens;
            Tokenize(value, "<command line>", 0, &tokens);
            macros_[name] = tokens;
        }
    }

    // Reads one file and, through Include, the files it names, in the order of the text. With
    // directivesOnly the conditions, definitions and includes still take effect, but the other
    // lines are dropped, which keeps the C declarations of a header away from the resource parser.
    void ReadFileTokens(const std::string& path, bool directivesOnly, int depth) {
        // The script itself is depth 0 and each include adds one, so a file that includes itself
        // without a guard ends with this message instead of exhausting the stack.
        if (depth > 32) Fail(path, 0, "includes nest too deeply");
        std::string src;
        if (!ReadFile(path, &src)) Fail(path, 0, "cannot read the file");
        // Recorded once the file has been read, for headers as well as scripts, so the list of
        // dependencies covers files that contribute nothing but macros.
        AddDependency(path);
        src = StripComments(src);
        std::vector<std::string> lines;
        {
            std::string cur;
            for (char c : src) {
                if (c == '\n') {
                    lines.push_back(cur);
                    cur.clear();
                } else if (c != '\r') {
                    cur += c;
                }
            }
            // The last piece is added even when it is empty or has no line break after it.
            lines.push_back(cur);
        }
        // One open conditional. active says whether the current branch is read, taken whether some
        // branch has already been chosen, and parentActive whether the block around the whole
        // conditional is read. Without parentActive, an #else inside a skipped block would switch
        // reading back on.
        struct Cond {
            bool active, taken, parentActive;
        };
        std::vector<Cond> conds;
        // The innermost entry is enough, because active is set only when the parent was active
        // too.
        auto active = [&] { return conds.empty() || conds.back().active; };
        for (size_t n = 0; n < lines.size(); ++n) {
            // A line joined from several by backslashes is reported under the number of its first
            // one, since n moves on below while lineNo stays.
            int lineNo = static_cast<int>(n) + 1;
            std::string line = lines[n];
            // A backslash on the very last line has nothing to join and is left in place.
            while (!line.empty() && line.back() == '\\' && n + 1 < lines.size()) {
                line.pop_back();
                line += lines[++n];
            }
            size_t first = line.find_first_not_of(" \t");
            if (first != std::string::npos && line[first] == '#') {
                std::string rest = line.substr(first + 1);
                size_t ws = rest.find_first_not_of(" \t");
                rest = ws == std::string::npos ? "" : rest.substr(ws);
                size_t end = 0;
                while (end < rest.size() && std::isalpha(static_cast<unsigned char>(rest[end])))
                    ++end;
                std::string directive = rest.substr(0, end);
                std::string args = rest.substr(end);
                // The conditional directives are handled before the test of active() further down.
                // Inside a skipped block they still have to be pushed and popped, or its #endif
                // would close the wrong conditional.
                if (directive == "ifdef" || directive == "ifndef") {
                    std::string name = FirstWord(args);
                    bool defined = macros_.count(name) > 0;
                    bool value = directive == "ifdef" ? defined : !defined;
                    bool parent = active();
                    conds.push_back(Cond{parent && value, value, parent});
                } else if (directive == "if") {
                    bool parent = active();
                    // The condition is evaluated only when the surrounding block is read, because
                    // EvalCondition fails on malformed text and skipped text must not raise
                    // errors.
                    bool value = parent && EvalCondition(args, path, lineNo);
                    conds.push_back(Cond{parent && value, value, parent});
                } else if (directive == "elif") {
                    if (conds.empty()) Fail(path, lineNo, "#elif without #if");
                    Cond& c = conds.back();
                    // For the same reason the condition is left alone once a branch was taken.
                    // With #if 1 followed by #elif, c.taken is already true and the new branch
                    // stays inactive.
                    bool value = !c.taken && c.parentActive && EvalCondition(args, path, lineNo);
                    c.active = c.parentActive && value;
                    c.taken = c.taken || value;
                } else if (directive == "else") {
                    if (conds.empty()) Fail(path, lineNo, "#else without #if");
                    Cond& c = conds.back();
                    c.active = c.parentActive && !c.taken;
                    // Marks the conditional as used up, so that a branch following the #else
                    // cannot become active.
                    c.taken = true;
                } else if (directive == "endif") {
                    if (conds.empty()) Fail(path, lineNo, "#endif without #if");
                    conds.pop_back();
                } else if (!active()) {
                    // From here on directives have effects, so skipped blocks stop here. An
                    // unknown directive or an #error inside them is ignored.
                    continue;
                } else if (directive == "define") {
                    Define(args, path, lineNo);
                } else if (directive == "undef") {
                    macros_.erase(FirstWord(args));
                } else if (directive == "include") {
                    Include(args, path, lineNo, depth);
                } else if (directive == "error") {
                    Fail(path, lineNo, "#error" + args);
                } else if (directive == "pragma" || directive == "line" || directive.empty()) {
                    // Nothing to do for the resources.
                } else {
                    Fail(path, lineNo, "unknown directive #" + directive);
                }
                continue;
            }
            // Skipped lines are dropped before they are tokenized, so they may hold text that
            // Tokenize would refuse, such as a lone quote.
            if (!active() || directivesOnly) continue;
            std::vector<Token> raw;
            Tokenize(line, path, lineNo, &raw);
            // Macros are replaced while the line is read, with the definitions in force at that
            // point. A later #define, #undef or redefinition does not change tokens already
            // stored.
            for (const Token& t : raw) Expand(t, &tokens_, 0);
        }
        // conds is local to this call, so a conditional must close in the file that opened it.
        if (!conds.empty()) Fail(path, static_cast<int>(lines.size()), "#if without #endif");
    }

    // Statement either consumes tokens or fails, which is what ends this loop.
    void Parse() {
        pos_ = 0;
        while (Peek().kind != Tok::End) Statement();
    }

    const std::vector<Token>& Tokens() const { return tokens_; }

  private:
    static std::string FirstWord(const std::string& s) {
        size_t b = s.find_first_not_of(" \t");
        if (b == std::string::npos) return "";
        size_t e = b;
        while (e < s.size() && (std::isalnum(static_cast<unsigned char>(s[e])) || s[e] == '_')) ++e;
        return s.substr(b, e - b);
    }

    // Paths are made absolute and normalized before they are compared, so a header reached as a.h
    // and as sub/../a.h is listed once.
    void AddDependency(const std::string& path) {
        std::string abs = fs::absolute(path).lexically_normal().string();
        if (std::find(script_->dependencies.begin(), script_->dependencies.end(), abs) ==
            script_->dependencies.end())
            script_->dependencies.push_back(abs);
    }

    // The body is stored as written, without replacing macros in it. Expand does that at each use,
    // so a body may name a macro that is defined later. An empty body is allowed and makes the
    // name defined.
    void Define(const std::string& args, const std::string& file, int line) {
        size_t b = args.find_first_not_of(" \t");
        if (b == std::string::npos) Fail(file, line, "#define without a name");
        size_t e = b;
        while (e < args.size() &&
               (std::isalnum(static_cast<unsigned char>(args[e])) || args[e] == '_'))
            ++e;
        std::string name = args.substr(b, e - b);
        if (name.empty()) Fail(file, line, "#define without a name");
        // The parenthesis must touch the name to mean arguments. In #define A (1) the space comes
        // first, and (1) is the body.
        if (e < args.size() && args[e] == '(') {
            // Macros with arguments are for C code; the resources never use them.
            functionMacros_.insert(name);
            return;
        }
        std::vector<Token> body;
        Tokenize(args.substr(e), file, line, &body);
        macros_[name] = body;
    }

    void Include(const std::string& args, const std::string& file, int line, int depth) {
        size_t b = args.find_first_of("\"<");
        if (b == std::string::npos) Fail(file, line, "#include needs a \"file\" or <file>");
        // The opening character selects both the closing one and, below, the search order.
        char close = args[b] == '"' ? '"' : '>';
        size_t e = args.find(close, b + 1);
        if (e == std::string::npos) Fail(file, line, "#include name is not closed");
        std::string name = args.substr(b + 1, e - b - 1);
        // Scripts may write folders with backslashes. Find needs forward slashes to split the path
        // on other systems.
        std::replace(name.begin(), name.end(), '\\', '/');
        std::string found = Find(name, file, close == '>');
        if (found.empty()) Fail(file, line, "cannot find the included file '" + name + "'");
        std::string ext = Upper(fs::path(found).extension().string());
        // The file extension, compared without case, decides whether the text is used or just its
        // directives. It is judged anew for each include and not inherited from the including
        // file. Reading happens at this point, so the tokens of an included script land where the
        // #include stands.
        ReadFileTokens(found, ext == ".H" || ext == ".C" || ext == ".HPP", depth + 1);
    }

    // A file named by the script: next to the file that names it, then in the include folders.
    std::string Find(const std::string& name, const std::string& from, bool systemFirst) const {
        // An absolute name is tried as it is, without the folders. An empty result means not
        // found, and the callers turn that into an error with their own wording.
        fs::path p(name);
        if (p.is_absolute()) return fs::exists(p) ? p.string() : "";
        std::vector<fs::path> dirs;
        fs::path here = fs::path(from).parent_path();
        // A quoted name starts in the folder of the naming file, while a name in angle brackets
        // tries that folder last. The include folders keep their given order, and the first
        // regular file wins.
        if (!systemFirst) dirs.push_back(here);
        for (const std::string& d : options_.includeDirs) dirs.push_back(d);
        if (systemFirst) dirs.push_back(here);
        for (const fs::path& d : dirs) {
            fs::path candidate = d / p;
            // With an error code the test returns false instead of throwing, so a folder that
            // cannot be examined is passed over and the search goes on.
            std::error_code ec;
            if (fs::is_regular_file(candidate, ec)) return candidate.string();
        }
        return "";
    }

    // Replaces a macro name by its body, recursively, because the body may name further macros.
    // The depth limit ends a macro that refers to itself: with #define A A the word A is passed on
    // unchanged at level 32. Numbers, strings and punctuation go through untouched.
    void Expand(const Token& t, std::vector<Token>* out, int depth) {
        if (t.kind == Tok::Word && depth < 32) {
            auto it = macros_.find(t.text);
            if (it != macros_.end()) {
                for (Token body : it->second) {
                    // The copy takes the place of use, not of the definition. Messages then point
                    // at the script line, and a resource whose name is defined in a header still
                    // has its file searched from the script's folder.
                    body.file = t.file;
                    body.line = t.line;
                    Expand(body, out, depth + 1);
                }
                return;
            }
        }
        out->push_back(t);
    }

    // Handles defined first, expands the rest and evaluates the result with names that remain
    // unknown counting as 0.
    bool EvalCondition(const std::string& args, const std::string& file, int line) {
        std::vector<Token> raw, expanded;
        Tokenize(args, file, line, &raw);
        for (size_t i = 0; i < raw.size(); ++i) {
            // defined must be resolved on the raw tokens. After expansion its name would have been
            // replaced by the macro's body and could no longer be looked up.
            if (raw[i].kind == Tok::Word && raw[i].text == "defined") {
                size_t j = i + 1;
                bool paren = j < raw.size() && raw[j].text == "(";
                if (paren) ++j;
                if (j >= raw.size()) Fail(file, line, "defined needs a name");
                Token v;
                v.kind = Tok::Number;
                v.value = macros_.count(raw[j].text) ? 1 : 0;
                v.file = file;
                v.line = line;
                expanded.push_back(v);
                // Steps onto the name, or past it to the closing parenthesis; the loop's own
                // increment then moves on. For defined ( X ) with i at 0, j is 2 and i becomes 3.
                i = j + (paren ? 1 : 0);
                continue;
            }
            Expand(raw[i], &expanded, 0);
        }
        Token end;
        end.kind = Tok::End;
        end.file = file;
        end.line = line;
        // Primary and Expression index without a bounds check and rely on this End token to stop
        // them.
        expanded.push_back(end);
        size_t p = 0;
        int64_t v = Expression(expanded, &p, true);
        return v != 0;
    }

    // Expressions: numbers, unknown names (0 in conditions, an error elsewhere), unary - ~ !,
    // * / % + - << >> & ^ | && || and parentheses.
    static int Precedence(const std::string& op) {
        static const std::map<std::string, int> table = {
            {"||", 1}, {"&&", 2}, {"|", 3}, {"^", 4},  {"&", 5},  {"==", 6},
            {"!=", 6}, {"<", 7},  {">", 7}, {"<=", 7}, {">=", 7}, {"<<", 8},
            {">>", 8}, {"+", 9},  {"-", 9}, {"*", 10}, {"/", 10}, {"%", 10}};
        auto it = table.find(op);
        // Zero means not a binary operator. Expression and ScanExpression both use it to see where
        // an expression stops.
        return it == table.end() ? 0 : it->second;
    }

    // Reads one operand: a number, a group in parentheses, or a unary operator applied to another
    // operand. The token list must finish with End, which is never consumed: here it leads to the
    // failure at the bottom.
    int64_t Primary(const std::vector<Token>& t, size_t* p, bool condition) {
        const Token& tok = t[*p];
        if (tok.kind == Tok::Number) {
            ++*p;
            return tok.value;
        }
        if (tok.kind == Tok::Punct && tok.text == "(") {
            ++*p;
            int64_t v = Expression(t, p, condition);
            // This also catches an expression that ends too early, as the End token has an empty
            // text.
            if (t[*p].text != ")") Fail(tok.file, tok.line, "missing ')'");
            ++*p;
            return v;
        }
        if (tok.kind == Tok::Punct &&
            (tok.text == "-" || tok.text == "~" || tok.text == "!" || tok.text == "+")) {
            ++*p;
            // The operator applies to the next operand alone, so it binds more tightly than the
            // binary ones: -2 + 3 is 1.
            int64_t v = Primary(t, p, condition);
            if (tok.text == "-") return -v;
            // Kept to the low 32 bits, so ~0 is 4294967295 and not -1.
            if (tok.text == "~") return ~v & 0xFFFFFFFF;
            if (tok.text == "!") return !v;
            return v;
        }
        if (tok.kind == Tok::Word && condition) {
            // Any name left after expansion counts as 0 in a condition, as in the C preprocessor.
            // Within a resource statement the same name is an error, reported below.
            ++*p;
            return 0;
        }
        if (tok.kind == Tok::Word)
            Fail(tok.file, tok.line, "'" + tok.text + "' is not defined as a number");
        Fail(tok.file, tok.line, "a number was expected");
    }

    // Climbs by precedence: it takes one operand, then folds in operators that bind at least as
    // tightly as minPrec. In 1 + 2 * 3 the call for the right side of + starts at level 10, takes
    // 2 * 3 whole and returns 6, for a total of 7.
    int64_t Expression(const std::vector<Token>& t, size_t* p, bool condition, int minPrec = 1) {
        int64_t lhs = Primary(t, p, condition);
        for (;;) {
            const Token& op = t[*p];
            int prec = op.kind == Tok::Punct ? Precedence(op.text) : 0;
            if (prec < minPrec || prec == 0) return lhs;
            ++*p;
            // One level higher makes operators of equal rank group from the left. In 10 - 4 - 3
            // the right side of the first minus is just 4, giving 6 and then 3.
            int64_t rhs = Expression(t, p, condition, prec + 1);
            const std::string& o = op.text;
            // Checked before the operation, since an integer division by zero is undefined in C++.
            if ((o == "/" || o == "%") && rhs == 0) Fail(op.file, op.line, "division by zero");
            if (o == "+")
                lhs += rhs;
            else if (o == "-")
                lhs -= rhs;
            else if (o == "*")
                lhs *= rhs;
            else if (o == "/")
                lhs /= rhs;
            else if (o == "%")
                lhs %= rhs;
            else if (o == "<<")
                lhs = (rhs >= 0 && rhs < 32) ? (lhs << rhs) : 0;
            else if (o == ">>")
                lhs = (rhs >= 0 && rhs < 32) ? (lhs >> rhs) : 0;
            else if (o == "&")
                lhs &= rhs;
            else if (o == "^")
                lhs ^= rhs;
            else if (o == "|")
                lhs |= rhs;
            else if (o == "&&")
                lhs = lhs && rhs;
            else if (o == "||")
                lhs = lhs || rhs;
            else if (o == "==")
                lhs = lhs == rhs;
            else if (o == "!=")
                lhs = lhs != rhs;
            else if (o == "<")
                lhs = lhs < rhs;
            else if (o == ">")
                lhs = lhs > rhs;
            else if (o == "<=")
                lhs = lhs <= rhs;
            else if (o == ">=")
                lhs = lhs >= rhs;
            // Results are brought back to a signed 32-bit value after each operator. 0x80000000 |
            // 1 gives 0x80000001, which becomes -2147483647, and a cast to uint32_t restores the
            // same bits. A number without an operator does not pass here and stays positive.
            lhs &= 0xFFFFFFFF;
            if (lhs & 0x80000000) lhs -= 0x100000000LL;
        }
    }

    // Statement reading over the expanded tokens.
    const Token& Peek() {
        // Past the last token a shared End token is returned, placed at the last real one so that
        // messages still name a useful line. References to real tokens stay valid during parsing
        // because tokens_ no longer changes.
        static Token end;
        if (pos_ < tokens_.size()) return tokens_[pos_];
        end.kind = Tok::End;
        end.file = tokens_.empty() ? "" : tokens_.back().file;
        end.line = tokens_.empty() ? 0 : tokens_.back().line;
        return end;
    }
    // Returns a copy and stops at the end, so further calls keep yielding End.
    Token Next() {
        Token t = Peek();
        if (pos_ < tokens_.size()) ++pos_;
        return t;
    }
    // word must be given in capitals, as only the token's text is folded. A quoted text never
    // matches, so a string "END" does not close a block.
    bool IsWord(const Token& t, const char* word) const {
        return t.kind == Tok::Word && Upper(t.text) == word;
    }
    bool IsBegin(const Token& t) const {
        return IsWord(t, "BEGIN") || (t.kind == Tok::Punct && t.text == "{");
    }
    bool IsEnd(const Token& t) const {
        return IsWord(t, "END") || (t.kind == Tok::Punct && t.text == "}");
    }

    int64_t NumberExpression() { return ScanExpression(false); }

    // A numeric expression: it runs while tokens alternate between operands and operators. As a
    // style term it also stops at a top-level '|' (the style list's separator) and before NOT.
    int64_t ScanExpression(bool styleTerm) {
        // First finds how far the expression reaches, then evaluates that stretch. Scripts put
        // numbers side by side without separators, so the end is known by two operands in a row:
        // in 1 ICON the scan takes 1, wants an operator, meets a word and stops.
        size_t start = pos_;
        int depth = 0;
        bool wantOperand = true;
        while (pos_ < tokens_.size()) {
            const Token& t = tokens_[pos_];
            if (wantOperand) {
                if (t.kind == Tok::Punct && t.text == "(") {
                    ++depth;
                    ++pos_;
                    continue;
                }
                if (t.kind == Tok::Punct &&
                    (t.text == "-" || t.text == "~" || t.text == "+" ||
                     (!styleTerm && t.text == "!"))) {
                    ++pos_;
                    continue;
                }
                // A word is accepted as an operand here even when it has no value; Expression then
                // reports it by name.
                if (t.kind == Tok::Number ||
                    (t.kind == Tok::Word && !(styleTerm && IsWord(t, "NOT")))) {
                    ++pos_;
                    wantOperand = false;
                    continue;
                }
                break;
            }
            // A closing parenthesis counts only if it was opened within this expression.
            if (t.kind == Tok::Punct && t.text == ")" && depth > 0) {
                --depth;
                ++pos_;
                continue;
            }
            // Inside parentheses a '|' belongs to the term, so a style may hold (A | B) as one
            // operand, for instance after NOT.
            if (t.kind == Tok::Punct && Precedence(t.text) > 0 &&
                (!styleTerm || t.text != "|" || depth > 0)) {
                ++pos_;
                wantOperand = true;
                continue;
            }
            break;
        }
        // Copied so that an End token can be put behind the expression; in tokens_ itself the
        // statement simply goes on.
        std::vector<Token> slice(tokens_.begin() + static_cast<long>(start),
                                 tokens_.begin() + static_cast<long>(pos_));
        Token end;
        end.kind = Tok::End;
        end.file = Peek().file;
        end.line = Peek().line;
        if (slice.empty())
            Fail(end.file, end.line,
                 styleTerm ? "a style value was expected" : "a number was expected");
        slice.push_back(end);
        size_t p = 0;
        int64_t v = Expression(slice, &p, false);
        // Evaluation must stop exactly on the added End token. For a single number p is 1 and the
        // slice holds 2 tokens.
        if (p + 1 != slice.size())
            Fail(slice[p].file, slice[p].line, "unexpected '" + slice[p].text + "'");
        return v;
    }

    // Reads a resource name or type, which is either text or a number. Text is stored in capitals,
    // so that names match without regard to case, and leaves the id alone; an empty text marks the
    // key as a number. Zero is refused. A name defined as a macro has become a number before it
    // arrives here.
    Key ReadKey(const char* what) {
        const Token& t = Peek();
        Key k;
        if (t.kind == Tok::String) {
            k.text = Upper(Next().text);
            if (k.text.empty()) Fail(t.file, t.line, std::string("empty ") + what);
            return k;
        }
        if (t.kind == Tok::Word) {
            k.text = Upper(Next().text);
            return k;
        }
        Token at = t;
        int64_t v = NumberExpression();
        if (v < 1 || v > 0xFFFF) Fail(at.file, at.line, std::string(what) + " must be 1 to 65535");
        k.id = static_cast<uint16_t>(v);
        return k;
    }

    // These words are accepted between the type and the data and have no effect on the entry.
    void SkipMemoryOptions() {
        static const std::set<std::string> options = {"PRELOAD",  "LOADONCALL",  "FIXED",
                                                      "MOVEABLE", "DISCARDABLE", "PURE",
                                                      "IMPURE",   "SHARED",      "NONSHARED"};
        while (Peek().kind == Tok::Word && options.count(Upper(Peek().text))) Next();
    }

    // The values must be valid expressions but are dropped. Two resources that differ in language
    // alone therefore have the same type and name, and AddEntry refuses the second.
    void SkipLanguageAndOptions() {
        for (;;) {
            const Token& t = Peek();
            if (IsWord(t, "LANGUAGE")) {
                Next();
                NumberExpression();
                if (Peek().text == ",") Next();
                NumberExpression();
            } else if (IsWord(t, "VERSION") || IsWord(t, "CHARACTERISTICS")) {
                Next();
                NumberExpression();
            } else {
                return;
            }
        }
    }

    // Each row is an id, an optional comma and one or more texts, which are joined. Ids must be
    // unique over the whole script and not just within one table, as all tables add to the same
    // list.
    void StringTable() {
        Token start = Next();
        SkipMemoryOptions();
        SkipLanguageAndOptions();
        if (!IsBegin(Peek())) Fail(start.file, start.line, "STRINGTABLE needs BEGIN");
        Next();
        for (;;) {
            const Token& t = Peek();
            // Without this test a missing END would be reported as a missing number at the end of
            // the script; here the message names the line where the table starts.
            if (t.kind == Tok::End) Fail(start.file, start.line, "STRINGTABLE has no END");
            if (IsEnd(t)) {
                Next();
                return;
            }
            Token at = t;
            int64_t id = NumberExpression();
            if (id < 0 || id > 0xFFFF) Fail(at.file, at.line, "a string id must be 0 to 65535");
            if (Peek().text == ",") Next();
            if (Peek().kind != Tok::String) Fail(at.file, at.line, "a string id needs its text");
            std::string text;
            while (Peek().kind == Tok::String) text += Next().text;
            if (text.find('\0') != std::string::npos)
                Fail(at.file, at.line, "a string may not hold a NUL");
            for (const String& s : script_->strings)
                if (s.id == id)
                    Fail(at.file, at.line, "string " + std::to_string(id) + " is defined twice");
            script_->strings.push_back(String{static_cast<uint16_t>(id), text});
        }
    }

    // Reads the values between BEGIN and END. Commas are skipped wherever they stand, and a text
    // adds its bytes with no NUL at the end.
    std::vector<uint8_t> InlineData(const Token& at) {
        Next();  // BEGIN
        std::vector<uint8_t> bytes;
        for (;;) {
            const Token& t = Peek();
            if (t.kind == Tok::End) Fail(at.file, at.line, "the data have no END");
            if (IsEnd(t)) {
                Next();
                return bytes;
            }
            if (t.text == ",") {
                Next();
                continue;
            }
            if (t.kind == Tok::String) {
                std::string s = Next().text;
                bytes.insert(bytes.end(), s.begin(), s.end());
                continue;
            }
            // Read before NumberExpression moves past the token. The value is stored low byte
            // first: 0x1234 gives 34 12, and 1L gives 01 00 00 00.
            bool isLong = t.isLong;
            int64_t v = NumberExpression();
            bytes.push_back(static_cast<uint8_t>(v & 0xFF));
            bytes.push_back(static_cast<uint8_t>((v >> 8) & 0xFF));
            if (isLong) {
                bytes.push_back(static_cast<uint8_t>((v >> 16) & 0xFF));
                bytes.push_back(static_cast<uint8_t>((v >> 24) & 0xFF));
            }
        }
    }

    // Describes a resource by the path, offset and size of its file. The contents are read here to
    // check them and to learn the size, but they are not kept in the entry.
    void FileResource(Entry entry, const std::string& kind, const Token& at) {
        const Token& f = Peek();
        if (f.kind != Tok::String && f.kind != Tok::Word)
            Fail(at.file, at.line, kind + " needs a file name");
        std::string name = Next().text;
        std::replace(name.begin(), name.end(), '\\', '/');
        // Searched from the folder of the file that uses the resource name, then in the include
        // folders.
        std::string found = Find(name, at.file, false);
        if (found.empty())
            Fail(at.file, at.line,
                 "cannot open the file '" + name + "' named by " + kind + " " +
                     (entry.name.text.empty() ? std::to_string(entry.name.id) : entry.name.text));
        std::string bytes;
        if (!ReadFile(found, &bytes)) Fail(at.file, at.line, "cannot read the file '" + name + "'");
        AddDependency(found);
        entry.path = fs::absolute(found).lexically_normal().string();
        entry.offset = 0;
        entry.size = bytes.size();
        const auto* data = reinterpret_cast<const uint8_t*>(bytes.data());
        auto le16 = [&](size_t i) { return platform::bytes::ReadLe16(data + i); };
        auto le32 = [&](size_t i) { return platform::bytes::ReadLe32(data + i); };
        if (kind == "ICON" || kind == "CURSOR") {
            unsigned want = kind == "ICON" ? 1 : 2;
            // An icon or cursor file starts with 0, the kind (1 or 2) and the image count,
            // followed by 16 bytes per image. With two images at least 6 + 32 = 38 bytes are
            // needed. The size is tested first, so that the header is not read from a shorter
            // file.
            bool ok = bytes.size() >= 6 && le16(0) == 0 && le16(2) == want && le16(4) > 0 &&
                      6 + 16ull * le16(4) <= bytes.size();
            for (unsigned i = 0; ok && i < le16(4); ++i) {
                // The directory's size and offset are widened to 64 bits, so their sum cannot wrap
                // round and pass the test below.
                uint64_t size = le32(6 + 16 * i + 8), off = le32(6 + 16 * i + 12);
                ok = off + size <= bytes.size();
            }
            if (!ok)
                Fail(at.file, at.line,
                     "'" + name + "' is not " + (want == 1 ? "an icon" : "a cursor") + " file");
        } else if (kind == "BITMAP") {
            // 14 bytes of file header and 40 of bitmap header are the least accepted, which also
            // covers the two letters read here.
            if (bytes.size() < 14 + 40 || bytes[0] != 'B' || bytes[1] != 'M')
                Fail(at.file, at.line, "'" + name + "' is not a bitmap file");
            // The resource holds the bitmap without its file header, as the system keeps it.
            entry.offset = 14;
            // A file of 118 bytes gives offset 14 and size 104.
            entry.size = bytes.size() - 14;
        }
        if (entry.size > 0x7FFFFFFF) Fail(at.file, at.line, "'" + name + "' is too large to embed");
        for (char c : entry.path)
            if (c == '"' || c == '\\' || c == '\n')
                Fail(at.file, at.line,
                     "the path of '" + name + "' has characters the build cannot embed");
        AddEntry(std::move(entry), at);
    }

    void AddEntry(Entry entry, const Token& at) {
        // Type and name together identify a resource; the same name may be used again under
        // another type. The message gives the place of the first definition, which is why where is
        // stored with the entry.
        for (const Entry& e : script_->entries)
            if (e.type == entry.type && e.name == entry.name)
                Fail(at.file, at.line, "this resource is already defined at " + e.where);
        entry.where = at.file + ":" + std::to_string(at.line);
        script_->entries.push_back(std::move(entry));
    }

    // ---- Dialog templates -------------------------------------------------------------------

    bool IsComma() { return Peek().kind == Tok::Punct && Peek().text == ","; }
    void SkipComma() {
        if (IsComma()) Next();
    }
    // Reports the place of the token found instead of the comma and adds the line where the
    // statement began, as the two can lie on different lines.
    void NeedComma(const Token& at) {
        if (!IsComma())
            Fail(Peek().file, Peek().line,
                 "',' expected in the statement at line " + std::to_string(at.line));
        Next();
    }

    // A style: terms joined by '|', each of which may be preceded by NOT to clear its bits.
    // Starts from `base`, as the defaults of a control statement are kept unless cleared.
    uint32_t StyleValue(uint32_t base, bool replace) {
        // Bits to set and bits to clear are gathered apart over all terms and applied at the end.
        uint32_t set = 0, cleared = 0;
        bool any = false;
        for (;;) {
            bool negate = false;
            if (IsWord(Peek(), "NOT")) {
                Next();
                negate = true;
            }
            // One term: an expression whose operators bind more tightly than '|'.
            size_t start = pos_;
            int64_t v = TermExpression();
            (void)start;
            if (negate)
                cleared |= static_cast<uint32_t>(v);
            else
                set |= static_cast<uint32_t>(v);
            any = true;
            if (Peek().kind == Tok::Punct && Peek().text == "|") {
                Next();
                continue;
            }
            break;
        }
        uint32_t value = replace && any ? set : (base | set);
        // Clearing comes last, so NOT wins wherever it stands in the list. A push button starts
        // with 0x50010000; NOT 0x00010000 leaves 0x50000000.
        return value & ~cleared;
    }

    // An operand run as NumberExpression reads it, stopping at a top-level '|'.
    int64_t TermExpression() { return ScanExpression(true); }

    // The templates store positions and sizes as signed 16-bit words, so a larger value is refused
    // here instead of being cut.
    int16_t Coordinate() {
        Token at = Peek();
        int64_t v = NumberExpression();
        if (v < -32768 || v > 32767) Fail(at.file, at.line, "a position or size must fit 16 bits");
        return static_cast<int16_t>(v);
    }

    // A name or number field of a template: text, or 0xFFFF and an ordinal.
    struct NameOrOrdinal {
        // False for a field the script did not give. PutNameOrOrdinal writes it as a single zero
        // word, the same bytes as an empty text.
        bool present = false;
        bool ordinal = false;
        uint16_t id = 0;
        std::string text;
    };

    // A text is kept in its own case. A word is taken as a name only when a comma or the end of
    // the script follows; otherwise it has to be part of a numeric expression.
    NameOrOrdinal TextOrOrdinal() {
        NameOrOrdinal n;
        n.present = true;
        const Token& t = Peek();
        if (t.kind == Tok::String) {
            n.text = Next().text;
        } else if (t.kind == Tok::Word &&
                   (pos_ + 1 >= tokens_.size() || tokens_[pos_ + 1].text == ",")) {
            // A bare name, such as the icon name of an ICON statement.
            n.text = Next().text;
        } else {
            Token at = t;
            int64_t v = NumberExpression();
            if (v < 0 || v > 0xFFFF) Fail(at.file, at.line, "an ordinal must be 0 to 65535");
            n.ordinal = true;
            n.id = static_cast<uint16_t>(v);
        }
        return n;
    }

    // One control as parsed, in the widest form of both template formats. Dialog leaves out helpId
    // and cuts id to 16 bits when it writes the plain format.
    struct Item {
        uint32_t style = 0, exStyle = 0, helpId = 0;
        int16_t x = 0, y = 0, cx = 0, cy = 0;
        uint32_t id = 0;
        NameOrOrdinal cls, title;
    };

    static constexpr uint32_t kChildVisible = 0x40000000u | 0x10000000u;  // WS_CHILD | WS_VISIBLE
    static constexpr uint32_t kTabStop = 0x00010000u;
    static constexpr uint32_t kGroup = 0x00020000u;
    static constexpr uint32_t kBorder = 0x00800000u;

    // The six system classes are written as their numbers, whatever the case in the script.
    // Another class keeps its name exactly as given.
    static NameOrOrdinal ClassOrdinal(const std::string& name) {
        static const std::pair<const char*, uint16_t> known[] = {
            {"BUTTON", 0x80},  {"EDIT", 0x81},      {"STATIC", 0x82},
            {"LISTBOX", 0x83}, {"SCROLLBAR", 0x84}, {"COMBOBOX", 0x85}};
        NameOrOrdinal n;
        n.present = true;
        std::string up = Upper(name);
        for (const auto& [text, id] : known)
            if (up == text) {
                n.ordinal = true;
                n.id = id;
                return n;
            }
        n.text = name;
        return n;
    }

    // The trailing fields of a control statement: [, style [, exstyle [, helpid]]].
    void OptionalStyles(Item* item, bool extended) {
        if (!IsComma()) return;
        Next();
        // The control's defaults are the base here, so a given style adds to them. The extended
        // style has no defaults and starts from 0.
        item->style = StyleValue(item->style, false);
        if (!IsComma()) return;
        Next();
        item->exStyle = StyleValue(0, true);
        // Only the extended format has room for a help id, so in a plain dialog the comma is left
        // for the caller to stumble on.
        if (extended && IsComma()) {
            Next();
            item->helpId = static_cast<uint32_t>(NumberExpression());
        }
    }

    uint32_t ControlId(bool extended) {
        Token at = Peek();
        int64_t v = NumberExpression();
        // A plain template has 16 bits for the id, so the usual -1 becomes 0xFFFF. In an extended
        // one it stays 0xFFFFFFFF.
        if (!extended) v &= 0xFFFF;
        return static_cast<uint32_t>(v);
    }

    void Rectangle(Item* item) {
        item->x = Coordinate();
        NeedComma(Peek());
        item->y = Coordinate();
        NeedComma(Peek());
        item->cx = Coordinate();
        NeedComma(Peek());
        item->cy = Coordinate();
    }

    // Reads one control. Three layouts exist: CONTROL names its class and gives the style before
    // the rectangle, ICON may leave out its size, and the rest take class and default style from
    // the table and may give a style after the rectangle.
    Item ControlStatement(bool extended) {
        Token at = Next();
        std::string kind = Upper(at.text);
        Item item;
        struct Simple {
            const char* word;
            const char* cls;
            uint32_t style;
            bool hasText;
        };
        // The statements' classes and default styles, as resource scripts know them.
        static const Simple simple[] = {
            {"LTEXT", "Static", 0x0u | kGroup, true},
            {"RTEXT", "Static", 0x2u | kGroup, true},
            {"CTEXT", "Static", 0x1u | kGroup, true},
            {"PUSHBUTTON", "Button", 0x0u | kTabStop, true},
            {"DEFPUSHBUTTON", "Button", 0x1u | kTabStop, true},
            {"CHECKBOX", "Button", 0x2u | kTabStop, true},
            {"AUTOCHECKBOX", "Button", 0x3u | kTabStop, true},
            {"RADIOBUTTON", "Button", 0x4u, true},
            {"AUTORADIOBUTTON", "Button", 0x9u, true},
            {"STATE3", "Button", 0x5u | kTabStop, true},
            {"AUTO3STATE", "Button", 0x6u | kTabStop, true},
            {"GROUPBOX", "Button", 0x7u, true},
            {"EDITTEXT", "Edit", 0x0u | kTabStop | kBorder, false},
            {"COMBOBOX", "ComboBox", 0x1u | kTabStop, false},
            {"LISTBOX", "ListBox", 0x1u | kBorder | 0x00200000u, false},
            {"SCROLLBAR", "ScrollBar", 0x0u, false},
        };
        if (kind == "CONTROL") {
            item.title = TextOrOrdinal();
            NeedComma(at);
            item.id = ControlId(extended);
            NeedComma(at);
            const Token& c = Peek();
            if (c.kind != Tok::String && c.kind != Tok::Word)
                Fail(c.file, c.line, "CONTROL needs a class name");
            item.cls = ClassOrdinal(Next().text);
            NeedComma(at);
            // CONTROL has no class defaults, but the control is still a visible child unless the
            // script clears those bits with NOT.
            item.style = StyleValue(kChildVisible, false);
            NeedComma(at);
            Rectangle(&item);
            if (IsComma()) {
                Next();
                item.exStyle = StyleValue(0, true);
                if (extended && IsComma()) {
                    Next();
                    item.helpId = static_cast<uint32_t>(NumberExpression());
                }
            }
            return item;
        }
        if (kind == "ICON") {
            item.title = TextOrOrdinal();
            NeedComma(at);
            item.id = ControlId(extended);
            NeedComma(at);
            item.cls = ClassOrdinal("Static");
            item.style = kChildVisible | 0x3u;  // SS_ICON
            item.x = Coordinate();
            NeedComma(at);
            item.y = Coordinate();
            // The size may be missing and then stays 0 by 0. Styles can follow only after a size,
            // because the fields are told apart by position.
            if (IsComma()) {
                Next();
                item.cx = Coordinate();
                NeedComma(at);
                item.cy = Coordinate();
                OptionalStyles(&item, extended);
            }
            return item;
        }
        for (const Simple& sdef : simple) {
            if (kind != sdef.word) continue;
            item.cls = ClassOrdinal(sdef.cls);
            item.style = kChildVisible | sdef.style;
            if (sdef.hasText) {
                item.title = TextOrOrdinal();
                NeedComma(at);
            } else {
                // These statements have no text field, so the id follows the keyword directly.
                item.title.present = true;  // an empty text
            }
            item.id = ControlId(extended);
            NeedComma(at);
            Rectangle(&item);
            // A combo box's kind (simple, drop-down, drop-down list) is a number in the low bits:
            // a given style replaces the default kind instead of adding to it.
            if (kind == "COMBOBOX" && IsComma()) item.style &= ~0x3u;
            // With the default kind 1 kept, a given 2 would come out as 3; the clearing above
            // leaves the 2 alone.
            OptionalStyles(&item, extended);
            return item;
        }
        Fail(at.file, at.line, "'" + at.text + "' is not a control statement this compiler knows");
    }

    // Low byte first, as templates are little-endian whatever the machine that runs the compiler.
    static void PutWord(std::vector<uint8_t>* out, uint32_t v) {
        out->push_back(static_cast<uint8_t>(v & 0xFF));
        out->push_back(static_cast<uint8_t>((v >> 8) & 0xFF));
    }
    static void PutDword(std::vector<uint8_t>* out, uint32_t v) {
        // The low word goes first: 0x50010000 is written as 00 00 01 50.
        PutWord(out, v & 0xFFFF);
        PutWord(out, v >> 16);
    }
    // Texts of templates are UTF-16; the scripts' bytes are taken as Latin-1.
    static void PutText(std::vector<uint8_t>* out, const std::string& text) {
        // The loop variable is unsigned so that a byte such as 0xE9 becomes the word 0x00E9 and is
        // not extended with its sign.
        for (unsigned char c : text) PutWord(out, c);
        PutWord(out, 0);
    }
    static void PutNameOrOrdinal(std::vector<uint8_t>* out, const NameOrOrdinal& n) {
        if (!n.present) {
            PutWord(out, 0);
        } else if (n.ordinal) {
            // The word 0xFFFF tells a reader of the template that a number follows in place of
            // text.
            PutWord(out, 0xFFFF);
            PutWord(out, n.id);
        } else {
            PutText(out, n.text);
        }
    }
    static void Align4(std::vector<uint8_t>* out) {
        while (out->size() % 4) out->push_back(0);
    }

    // Parses a whole dialog and then writes its template. The writing waits until the end because
    // the header holds the number of controls and style bits that depend on options given later.
    // The caller has already consumed the DIALOG or DIALOGEX keyword.
    std::vector<uint8_t> Dialog(bool extended, const Token& at) {
        SkipMemoryOptions();
        int16_t x = Coordinate();
        NeedComma(at);
        int16_t y = Coordinate();
        NeedComma(at);
        int16_t cx = Coordinate();
        NeedComma(at);
        int16_t cy = Coordinate();
        uint32_t helpId = 0;
        if (extended && IsComma()) {
            Next();
            helpId = static_cast<uint32_t>(NumberExpression());
        }
        // WS_POPUP | WS_BORDER | WS_SYSMENU unless the script gives a style.
        uint32_t style = 0x80000000u | 0x00800000u | 0x00080000u;
        bool styleGiven = false;
        uint32_t exStyle = 0;
        NameOrOrdinal menu, cls, caption;
        bool hasFont = false;
        uint16_t pointSize = 0, weight = 0;
        uint8_t italic = 0, charset = 1;
        std::string face;
        // The options may come in any order, and a repeated one replaces the earlier value. The
        // first token that is not an option ends the loop and has to be BEGIN.
        for (;;) {
            const Token& t = Peek();
            if (IsWord(t, "STYLE")) {
                Next();
                // Replaces the default style entirely, unlike the style of a control, which adds
                // to its defaults.
                style = StyleValue(0, true);
                styleGiven = true;
            } else if (IsWord(t, "EXSTYLE")) {
                Next();
                exStyle = StyleValue(0, true);
            } else if (IsWord(t, "CAPTION")) {
                Next();
                if (Peek().kind != Tok::String) Fail(t.file, t.line, "CAPTION needs a text");
                caption.present = true;
                caption.text = Next().text;
            } else if (IsWord(t, "FONT")) {
                Next();
                Token sizeAt = Peek();
                int64_t size = NumberExpression();
                if (size < 0 || size > 0xFFFF) Fail(sizeAt.file, sizeAt.line, "a bad font size");
                pointSize = static_cast<uint16_t>(size);
                NeedComma(t);
                if (Peek().kind != Tok::String) Fail(t.file, t.line, "FONT needs a face name");
                face = Next().text;
                // Weight, italic and character set exist in the extended format alone, and each
                // can be given only if the one before it is.
                if (extended && IsComma()) {
                    Next();
                    weight = static_cast<uint16_t>(NumberExpression());
                    if (IsComma()) {
                        Next();
                        italic = static_cast<uint8_t>(NumberExpression());
                        if (IsComma()) {
                            Next();
                            charset = static_cast<uint8_t>(NumberExpression());
                        }
                    }
                }
                hasFont = true;
            } else if (IsWord(t, "MENU")) {
                Next();
                menu = TextOrOrdinal();
            } else if (IsWord(t, "CLASS")) {
                Next();
                cls = TextOrOrdinal();
            } else if (IsWord(t, "LANGUAGE") || IsWord(t, "VERSION") ||
                       IsWord(t, "CHARACTERISTICS")) {
                SkipLanguageAndOptions();
            } else {
                break;
            }
        }
        (void)styleGiven;
        // Added after the loop, so that a STYLE line standing below CAPTION or FONT does not wipe
        // these bits out. The font bit must agree with the font fields written further down, since
        // it announces them.
        if (caption.present) style |= 0x00C00000u;  // WS_CAPTION
        if (hasFont) style |= 0x40u;                // DS_SETFONT
        if (!IsBegin(Peek())) Fail(at.file, at.line, "a dialog needs BEGIN");
        Next();
        std::vector<Item> items;
        for (;;) {
            const Token& t = Peek();
            if (t.kind == Tok::End) Fail(at.file, at.line, "the dialog has no END");
            if (IsEnd(t)) {
                Next();
                break;
            }
            if (t.kind != Tok::Word) Fail(t.file, t.line, "a control statement was expected");
            items.push_back(ControlStatement(extended));
            if (Peek().kind != Tok::End && IsBegin(Peek()))
                Fail(Peek().file, Peek().line, "control data blocks are not supported");
        }
        // The count is stored in one 16-bit word of the header.
        if (items.size() > 0xFFFF) Fail(at.file, at.line, "too many controls");

        std::vector<uint8_t> out;
        if (extended) {
            // The words 1 and 0xFFFF mark the extended format for a reader. The two styles also
            // change places: extended headers and controls put the extended style first, plain
            // ones the style.
            PutWord(&out, 1);
            PutWord(&out, 0xFFFF);
            PutDword(&out, helpId);
            PutDword(&out, exStyle);
            PutDword(&out, style);
        } else {
            PutDword(&out, style);
            PutDword(&out, exStyle);
        }
        PutWord(&out, static_cast<uint32_t>(items.size()));
        PutWord(&out, static_cast<uint16_t>(x));
        // Negative positions keep their two's complement form: -5 is written as FB FF.
        PutWord(&out, static_cast<uint16_t>(y));
        PutWord(&out, static_cast<uint16_t>(cx));
        PutWord(&out, static_cast<uint16_t>(cy));
        PutNameOrOrdinal(&out, menu);
        PutNameOrOrdinal(&out, cls);
        PutText(&out, caption.text);
        if (hasFont) {
            PutWord(&out, pointSize);
            if (extended) {
                PutWord(&out, weight);
                out.push_back(italic);
                out.push_back(charset);
            }
            PutText(&out, face);
        }
        for (const Item& item : items) {
            // Each control starts at a multiple of four bytes from the start of the template. A
            // plain header with no menu, class or font and the caption Abc takes 18 + 2 + 2 + 8 =
            // 30 bytes, so two zero bytes follow.
            Align4(&out);
            if (extended) {
                PutDword(&out, item.helpId);
                PutDword(&out, item.exStyle);
                PutDword(&out, item.style);
            } else {
                PutDword(&out, item.style);
                PutDword(&out, item.exStyle);
            }
            PutWord(&out, static_cast<uint16_t>(item.x));
            PutWord(&out, static_cast<uint16_t>(item.y));
            PutWord(&out, static_cast<uint16_t>(item.cx));
            PutWord(&out, static_cast<uint16_t>(item.cy));
            if (extended)
                PutDword(&out, item.id);
            else
                PutWord(&out, item.id & 0xFFFF);
            PutNameOrOrdinal(&out, item.cls);
            PutNameOrOrdinal(&out, item.title);
            PutWord(&out, 0);  // no creation data
        }
        return out;
    }

    // Reads one top-level statement. Most begin with a name and a type; STRINGTABLE and the
    // language options have no name and must be recognized first, or ReadKey would take their
    // keyword as one.
    void Statement() {
        const Token& first = Peek();
        if (IsWord(first, "STRINGTABLE")) return StringTable();
        if (IsWord(first, "LANGUAGE") || IsWord(first, "VERSION") ||
            IsWord(first, "CHARACTERISTICS")) {
            SkipLanguageAndOptions();
            return;
        }
        // Kept as a copy of the name's token. It gives the entry its place, and error messages and
        // the search for files use it too.
        Token at = first;
        Entry entry;
        entry.name = ReadKey("a resource name");
        const Token& typeToken = Peek();
        if (typeToken.kind == Tok::End) Fail(at.file, at.line, "a resource name without a type");
        std::string kind;
        if (typeToken.kind == Tok::Word) {
            kind = Upper(typeToken.text);
            static const std::set<std::string> later = {
                "MENU", "MENUEX", "ACCELERATORS", "VERSIONINFO", "MESSAGETABLE",
                "FONT", "HTML",   "TOOLBAR",      "DLGINIT",     "TEXTINCLUDE"};
            // Known kinds that cannot be built are refused by name. Otherwise they would pass as
            // custom types below and be stored as raw data.
            if (later.count(kind))
                Fail(at.file, at.line,
                     kind + " resources are not supported by this resource compiler yet");
        }
        if (kind == "DIALOG" || kind == "DIALOGEX") {
            Next();
            entry.type.id = kTypeDialog;
            entry.bytes = Dialog(kind == "DIALOGEX", at);
            entry.inlineData = true;
            // The size is taken before the entry is moved away, and it must match bytes for data
            // held inline.
            entry.size = entry.bytes.size();
            AddEntry(std::move(entry), at);
            return;
        }
        if (kind == "ICON") {
            Next();
            // An icon is recorded as one group entry that covers the whole file; its images are
            // not separated here. Cursors are treated alike.
            entry.type.id = kTypeGroupIcon;
        } else if (kind == "CURSOR") {
            Next();
            entry.type.id = kTypeGroupCursor;
        } else if (kind == "BITMAP") {
            Next();
            entry.type.id = kTypeBitmap;
        } else if (kind == "RCDATA") {
            Next();
            entry.type.id = kTypeRcData;
        } else {
            // Any other word, text or number is a custom type. For 1 24 "app.xml" the type's id is
            // 24 and kind becomes the text 24, which FileResource uses in its messages.
            entry.type = ReadKey("a resource type");
            kind = entry.type.text.empty() ? std::to_string(entry.type.id) : entry.type.text;
        }
        SkipMemoryOptions();
        SkipLanguageAndOptions();
        if (IsBegin(Peek())) {
            // The checks and offsets for these kinds exist only in FileResource, so inline data is
            // refused.
            if (kind == "ICON" || kind == "CURSOR" || kind == "BITMAP")
                Fail(at.file, at.line, kind + " data must come from a file");
            entry.bytes = InlineData(at);
            entry.inlineData = true;
            entry.size = entry.bytes.size();
            AddEntry(std::move(entry), at);
            return;
        }
        FileResource(std::move(entry), kind, at);
    }

    // Held by reference, so the options must outlive the reader. The script is not owned either
    // and is filled in place.
    const Options& options_;
    Script* script_;
    // Macro names, with case, and their bodies as unexpanded tokens. An entry with an empty body
    // still counts as defined.
    std::map<std::string, std::vector<Token>> macros_;
    std::set<std::string> functionMacros_;
    // The expanded tokens of the script and its included scripts in one sequence. Written by
    // ReadFileTokens and only read during parsing.
    std::vector<Token> tokens_;
    size_t pos_ = 0;
};

}  // namespace

// Returns false with a message in *error at the first problem. *out is cleared at the start, but
// after a failure it can hold what was read up to then, so callers should use it only on success.
// *error is left untouched when all goes well.
bool ReadScript(const std::string& path, const Options& options, Script* out, std::string* error) {
    *out = Script{};
    // The reader is built inside the try because its constructor tokenizes the command line
    // definitions and can fail. The second catch takes errors of the standard library, such as
    // those thrown by the filesystem calls.
    try {
        Reader reader(options, out);
        reader.ReadFileTokens(path, false, 0);
        reader.Parse();
    } catch (const Failure& f) {
        *error = f.message;
        return false;
    } catch (const std::exception& e) {
        *error = path + ": error: " + e.what();
        return false;
    }
    return true;
}

}  // namespace rc
