/*
 * Turns the text of a gettext PO catalog into a table of translations and answers lookups from it.
 * Catalog::Parse checks the encoding, gathers lines into one entry at a time, files each finished
 * entry under its context and msgid, and then reads the header for the charset, language and
 * plural rule. That rule is parsed once into a tree, which PluralIndex evaluates for each count.
 * The free functions at the end ask the current engine's catalog and fall back to the source text
 * when it has no match, so callers get a string either way. Faults in the catalog text are thrown
 * as CatalogError with the file and a line number.
 */
#include "engine/core/Catalog.h"

#include <algorithm>
#include <cctype>
#include <cstdint>

#include "engine/core/Engine.h"

namespace td {

// ---- plural rules -------------------------------------------------------------------------
// The C expression of a Plural-Forms header ("nplurals=3; plural=(n==1 ? 0 : n%10>=2 ? 1 : 2);"),
// parsed once into a tree and evaluated per lookup.
struct Catalog::PluralRule {
  enum class Op { N, Num, Not, Neg, Mul, Div, Mod, Add, Sub, Lt, Le, Gt, Ge, Eq, Ne, And, Or, If };
  struct Node {
    Op op;
    long long value = 0;
    // Children are indexes into nodes, not pointers, because the vector may move its contents
    // while the parser is still adding to it. -1 marks a child the operator does not have.
    int a = -1, b = -1, c = -1;
  };
  std::vector<Node> nodes;
  int root = -1;

  // Walks the tree from node i with n as the count. Comparisons and logic give 0 or 1 as in C, so
  // their results can be used in arithmetic or directly as a form index.
  long long Eval(int i, long long n) const {
    const Node& e = nodes[static_cast<size_t>(i)];
    switch (e.op) {
      case Op::N: return n;
      case Op::Num: return e.value;
      case Op::Not: return !Eval(e.a, n);
      case Op::Neg: return -Eval(e.a, n);
      // And, Or and If evaluate only the side they need, as C does, which is why they are handled
      // before both operands are computed below.
      case Op::And: return Eval(e.a, n) && Eval(e.b, n);
      case Op::Or: return Eval(e.a, n) || Eval(e.b, n);
      case Op::If: return Eval(e.a, n) ? Eval(e.b, n) : Eval(e.c, n);
      default: break;
    }
    // Only two-operand nodes get this far, so a and b are both valid indexes here.
    const long long x = Eval(e.a, n), y = Eval(e.b, n);
    switch (e.op) {
      case Op::Mul: return x * y;
      // A zero divisor yields 0, here and for Mod, since an integer division by zero would be
      // undefined behaviour and the divisor may depend on n.
      case Op::Div: return y == 0 ? 0 : x / y;
      case Op::Mod: return y == 0 ? 0 : x % y;
      case Op::Add: return x + y;
      case Op::Sub: return x - y;
      case Op::Lt: return x < y;
      case Op::Le: return x <= y;
      case Op::Gt: return x > y;
      case Op::Ge: return x >= y;
      case Op::Eq: return x == y;
      case Op::Ne: return x != y;
      default: return 0;
    }
  }
};

namespace {

// Recursive descent over the expression, with C's precedence.
class PluralParser {
 public:
  PluralParser(std::string_view s, Catalog::PluralRule& rule) : s_(s), r_(rule) {}
  // Throws std::runtime_error with the fault.
  int Parse() {
    // Nodes go into the rule as they are read, so a throw leaves it partly filled; the caller must
    // then drop it. Text left over after a full expression, such as the second n in "n n", is an
    // error.
    const int root = Ternary();
    Skip();
    if (i_ != s_.size()) throw std::runtime_error("unexpected '" + std::string(1, s_[i_]) + "' in the plural rule");
    return root;
  }

 private:
  using O = Catalog::PluralRule::Op;
  // Appends a node and returns its index. Operands are parsed before their operator is added, so
  // "n==1" becomes N at 0, Num at 1 and Eq at 2, with children 0 and 1.
  int Add(O op, int a = -1, int b = -1, int c = -1, long long v = 0) {
    r_.nodes.push_back({op, v, a, b, c});
    return static_cast<int>(r_.nodes.size()) - 1;
  }
  void Skip() {
    while (i_ < s_.size() && std::isspace(static_cast<unsigned char>(s_[i_]))) ++i_;
  }
  // Consumes tok if it comes next after any spaces. On a refusal only the spaces are gone, so the
  // callers can try one operator after another.
  bool Eat(std::string_view tok) {
    Skip();
    // Near the end substr returns fewer characters, which simply compare unequal.
    if (s_.substr(i_, tok.size()) != tok) return false;
    // "<" must not eat the start of "<=", "!" not that of "!=".
    if (tok.size() == 1 && i_ + 1 < s_.size() && s_[i_ + 1] == '=' && (tok == "<" || tok == ">" || tok == "!")) return false;
    if ((tok == "&" || tok == "|") && i_ + 1 < s_.size() && s_[i_ + 1] == tok[0]) return false;
    i_ += tok.size();
    return true;
  }
  int Ternary() {
    const int cond = Or();
    if (!Eat("?")) return cond;
    const int yes = Ternary();
    if (!Eat(":")) throw std::runtime_error("a '?' without its ':' in the plural rule");
    // Recursing for the last branch makes chains group to the right: "a ? 0 : b ? 1 : 2" is read
    // as "a ? 0 : (b ? 1 : 2)".
    return Add(O::If, cond, yes, Ternary());
  }
  // Each level from here down to Product parses the tighter-binding level first and then loops,
  // folding what it has into the left operand. Chains therefore group to the left, so 5-2-1 is
  // (5-2)-1 = 2.
  int Or() {
    int a = And();
    while (Eat("||")) a = Add(O::Or, a, And());
    return a;
  }
  int And() {
    int a = Equality();
    while (Eat("&&")) a = Add(O::And, a, Equality());
    return a;
  }
  int Equality() {
    int a = Relation();
    for (;;) {
      if (Eat("==")) a = Add(O::Eq, a, Relation());
      else if (Eat("!=")) a = Add(O::Ne, a, Relation());
      else return a;
    }
  }
  int Relation() {
    int a = Sum();
    for (;;) {
      if (Eat("<=")) a = Add(O::Le, a, Sum());
      else if (Eat(">=")) a = Add(O::Ge, a, Sum());
      else if (Eat("<")) a = Add(O::Lt, a, Sum());
      else if (Eat(">")) a = Add(O::Gt, a, Sum());
      else return a;
    }
  }
  int Sum() {
    int a = Product();
    for (;;) {
      if (Eat("+")) a = Add(O::Add, a, Product());
      else if (Eat("-")) a = Add(O::Sub, a, Product());
      else return a;
    }
  }
  int Product() {
    int a = Unary();
    for (;;) {
      if (Eat("*")) a = Add(O::Mul, a, Unary());
      else if (Eat("/")) a = Add(O::Div, a, Unary());
      else if (Eat("%")) a = Add(O::Mod, a, Unary());
      else return a;
    }
  }
  int Unary() {
    // Each parenthesis and each prefix operator passes through here once more, so this bounds
    // their nesting. An n inside 63 parentheses reaches depth 64 and is accepted; one more pair
    // throws.
    if (++depth_ > 64) throw std::runtime_error("the plural rule nests too deep");
    int r;
    if (Eat("!")) r = Add(O::Not, Unary());
    else if (Eat("-")) r = Add(O::Neg, Unary());
    else r = Primary();
    --depth_;
    return r;
  }
  int Primary() {
    Skip();
    if (Eat("(")) {
      const int e = Ternary();
      if (!Eat(")")) throw std::runtime_error("a '(' without its ')' in the plural rule");
      return e;
    }
    // Just one letter is taken. In "nx" the x stays behind and is reported as unexpected by
    // whoever needs the next token.
    if (i_ < s_.size() && s_[i_] == 'n') {
      ++i_;
      return Add(O::N);
    }
    if (i_ < s_.size() && std::isdigit(static_cast<unsigned char>(s_[i_]))) {
      long long v = 0;
      while (i_ < s_.size() && std::isdigit(static_cast<unsigned char>(s_[i_]))) {
        v = v * 10 + (s_[i_++] - '0');
        // Checked after each digit, so v is at most 1000000000 before the next step and cannot
        // overflow a long long however many digits follow.
        if (v > 1000000000) throw std::runtime_error("a number too large in the plural rule");
      }
      return Add(O::Num, -1, -1, -1, v);
    }
    throw std::runtime_error(i_ < s_.size() ? "unexpected '" + std::string(1, s_[i_]) + "' in the plural rule"
                                            : std::string("the plural rule ends too soon"));
  }

  // A view, so the string given to the constructor must outlive the parser.
  std::string_view s_;
  Catalog::PluralRule& r_;
  size_t i_ = 0;
  int depth_ = 0;
};

// Strict check: the lead byte fixes the sequence length, the following bytes must be continuation
// bytes, and the decoded value must need that length. Empty text is valid.
bool ValidUtf8(std::string_view s) {
  for (size_t i = 0; i < s.size();) {
    const auto c = static_cast<unsigned char>(s[i]);
    // Length 0 marks a byte that cannot start a sequence, such as a stray continuation byte (0x80
    // to 0xBF) or 0xF8 and above.
    size_t len = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : (c >> 3) == 0x1E ? 4 : 0;
    if (len == 0 || i + len > s.size()) return false;
    uint32_t cp = len == 1 ? c : len == 2 ? (c & 0x1F) : len == 3 ? (c & 0x0F) : (c & 0x07);
    for (size_t k = 1; k < len; ++k) {
      const auto d = static_cast<unsigned char>(s[i + k]);
      if ((d >> 6) != 0x2) return false;
      // Each continuation byte adds six bits: C3 A9 gives 0x03, then (0x03 << 6) | 0x29 = 0xE9. C0
      // 80 would give 0 from two bytes, which the overlong test below refuses.
      cp = (cp << 6) | (d & 0x3F);
    }
    // Overlong forms, surrogates and code points past Unicode's end.
    if ((len == 2 && cp < 0x80) || (len == 3 && cp < 0x800) || (len == 4 && cp < 0x10000) || cp > 0x10FFFF ||
        (cp >= 0xD800 && cp <= 0xDFFF))
      return false;
    i += len;
  }
  return true;
}

// Joins context and msgid with byte 4, so that "a" with "bc" and "ab" with "c" do not share a key.
// Without a context the key simply starts with that byte, and Parse and the lookups must build it
// the same way.
std::string Key(std::string_view context, std::string_view msgid) {
  std::string k(context);
  k += '\4';
  k += msgid;
  return k;
}

// The value of a header field ("Language: de\n"), empty when absent.
std::string HeaderField(const std::string& header, std::string_view name) {
  size_t at = 0;
  while (at < header.size()) {
    size_t end = header.find('\n', at);
    if (end == std::string::npos) end = header.size();
    std::string_view line(header.data() + at, end - at);
    // The colon must follow the name directly, so asking for "Language" does not match a
    // "Language-Team:" line. The match is case-sensitive and the first one wins.
    if (line.size() > name.size() && line.substr(0, name.size()) == name && line[name.size()] == ':') {
      std::string_view v = line.substr(name.size() + 1);
      while (!v.empty() && std::isspace(static_cast<unsigned char>(v.front()))) v.remove_prefix(1);
      while (!v.empty() && std::isspace(static_cast<unsigned char>(v.back()))) v.remove_suffix(1);
      return std::string(v);
    }
    at = end + 1;
  }
  return {};
}

}  // namespace

// Builds the catalog line by line. An entry has no end mark, so it is closed by finish() when the
// next one begins or the text ends. A fault throws, so no half-read catalog is returned.
Catalog Catalog::Parse(std::string_view text, const std::string& file) {
  Catalog cat;
  int lineNo = 0;
  // lineNo is captured by reference. Code that reports something other than the line being read
  // sets it first, as finish() does with the entry's first line.
  auto fail = [&](const std::string& why) { throw CatalogError(file + ":" + std::to_string(lineNo) + ": " + why); };
  if (!ValidUtf8(text)) {
    lineNo = 1;
    // Runs only to find the line to blame. A newline byte cannot be part of a longer UTF-8
    // sequence, so when the whole text is invalid at least one line is invalid by itself.
    for (size_t i = 0, start = 0; i <= text.size(); ++i)
      if (i == text.size() || text[i] == '\n') {
        if (!ValidUtf8(text.substr(start, i - start))) fail("not UTF-8 text");
        ++lineNo;
        start = i + 1;
      }
  }

  // One entry as it is read: which keyword the last string belongs to, and the strings.
  struct Entry {
    bool fuzzy = false, hasContext = false, hasId = false, hasPlural = false;
    std::string context, id, plural;
    std::vector<std::string> forms;
    // Kept as long as forms. It tells a form that was never given from one given as an empty
    // string, since resizing forms creates both alike.
    std::vector<bool> formSeen;
    int line = 0;
  } e;
  enum class Part { None, Context, Id, Plural, Str } part = Part::None;
  size_t strIndex = 0;
  bool sawHeader = false;
  bool pendingFuzzy = false;
  std::string header;

  // Checks and stores the entry read so far, then resets e for the next. With nothing read it does
  // nothing, so it may also run on an empty text.
  auto finish = [&]() {
    if (!e.hasId) {
      if (e.hasContext || !e.forms.empty()) {
        lineNo = e.line;
        fail("an entry without its msgid");
      }
      e = Entry{};
      return;
    }
    if (e.forms.empty()) {
      lineNo = e.line;
      fail("msgid \"" + e.id + "\" has no msgstr");
    }
    // Forms may come in any order but without gaps: msgstr[0] and msgstr[2] alone make three slots
    // with slot 1 unseen, which fails here.
    for (size_t k = 0; k < e.formSeen.size(); ++k)
      if (!e.formSeen[k]) {
        lineNo = e.line;
        fail("msgid \"" + e.id + "\" lacks msgstr[" + std::to_string(k) + "]");
      }
    // An empty msgid without a context is the header. It is taken before the fuzzy test below, so
    // a header marked fuzzy still counts.
    if (!e.hasContext && e.id.empty()) {
      if (sawHeader) {
        lineNo = e.line;
        fail("a second header entry");
      }
      sawHeader = true;
      header = e.forms[0];
      e = Entry{};
      return;
    }
    // Octal escapes can make bytes that are not UTF-8.
    if (!ValidUtf8(e.context) || !ValidUtf8(e.id) || !ValidUtf8(e.plural) ||
        !std::all_of(e.forms.begin(), e.forms.end(), [](const std::string& s) { return ValidUtf8(s); })) {
      lineNo = e.line;
      fail("not UTF-8 text");
    }
    std::string key = Key(e.context, e.id);
    if (cat.entries_.count(key)) {
      lineNo = e.line;
      fail("msgid \"" + e.id + "\" appears twice" + (e.hasContext ? " in context \"" + e.context + "\"" : std::string()));
    }
    // One empty form makes the whole entry untranslated. Such entries and fuzzy ones are not
    // stored, so lookups miss them and the source text is shown.
    const bool translated = std::all_of(e.forms.begin(), e.forms.end(), [](const std::string& s) { return !s.empty(); });
    if (!e.fuzzy && translated) cat.entries_.emplace(std::move(key), std::move(e.forms));
    e = Entry{};
  };

  size_t at = 0;
  while (at <= text.size()) {
    size_t end = text.find('\n', at);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(at, end - at);
    // For the last line this goes past text.size(), which ends the loop. A text ending in a
    // newline gives one more, empty line.
    at = end + 1;
    ++lineNo;
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    size_t i = 0;
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
    line.remove_prefix(i);
    if (line.empty()) {
      if (at > text.size()) break;
      continue;
    }
    if (line[0] == '#') {
      // "#~" obsolete entries are skipped whole; "#," flags may mark the next entry fuzzy.
      if (line.size() > 1 && line[1] == ',') {
        // Flags belong to the entry after them, so an entry that already has its msgid is closed
        // first. The flag waits in pendingFuzzy until that next entry starts.
        if (e.hasId) finish();
        // A bare string after a flags line has no keyword to continue and is refused. Other
        // comment lines leave part alone, so a string may continue across them.
        part = Part::None;
        std::string_view flags = line.substr(2);
        for (size_t p = 0; p < flags.size();) {
          while (p < flags.size() && (flags[p] == ' ' || flags[p] == ',')) ++p;
          size_t q = p;
          while (q < flags.size() && flags[q] != ',' && flags[q] != ' ') ++q;
          if (flags.substr(p, q - p) == "fuzzy") pendingFuzzy = true;
          p = q;
        }
      }
      continue;
    }
    // A keyword, or a string continuing the last one.
    std::string_view rest = line;
    Part next = part;
    size_t index = 0;
    if (line[0] != '"') {
      size_t k = 0;
      while (k < line.size() && (std::isalnum(static_cast<unsigned char>(line[k])) || line[k] == '_' || line[k] == '[' ||
                                 line[k] == ']'))
        ++k;
      const std::string_view word = line.substr(0, k);
      rest = line.substr(k);
      if (word == "msgctxt") {
        // A new entry starts at msgctxt or, when there is none, at msgid. A msgid that follows a
        // msgctxt finds hasId still false and joins that entry.
        if (e.hasId) finish();
        if (e.hasContext) fail("two msgctxt lines in one entry");
        next = Part::Context;
        e.hasContext = true;
      } else if (word == "msgid") {
        if (e.hasId) finish();
        next = Part::Id;
        e.hasId = true;
      } else if (word == "msgid_plural") {
        // Testing part as well as hasId refuses a msgid_plural that comes after a msgstr.
        if (!e.hasId || part != Part::Id) fail("msgid_plural must follow its msgid");
        next = Part::Plural;
        e.hasPlural = true;
      } else if (word == "msgstr") {
        if (!e.hasId) fail("msgstr without a msgid");
        if (!e.forms.empty() || e.hasPlural) fail(e.hasPlural ? "a plural entry takes msgstr[N]" : "two msgstr lines in one entry");
        next = Part::Str;
        e.forms.emplace_back();
        e.formSeen.push_back(true);
        index = 0;
      } else if (word.size() > 8 && word.substr(0, 7) == "msgstr[" && word.back() == ']') {
        if (!e.hasPlural) fail("msgstr[N] without a msgid_plural");
        // Drops the seven characters of "msgstr[" and the closing bracket: "msgstr[12]" has 10
        // characters, so 2 are kept, "12".
        const std::string_view digits = word.substr(7, word.size() - 8);
        // Two digits at most keep the index at 99 or below, so std::stoi cannot fail and the
        // resize below stays small.
        if (digits.empty() || digits.size() > 2 || !std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; }))
          fail("a bad plural index in " + std::string(word));
        index = static_cast<size_t>(std::stoi(std::string(digits)));
        if (index < e.formSeen.size() && e.formSeen[index]) fail("msgstr[" + std::to_string(index) + "] given twice");
        if (index >= e.forms.size()) {
          e.forms.resize(index + 1);
          e.formSeen.resize(index + 1, false);
        }
        e.formSeen[index] = true;
        next = Part::Str;
      } else {
        fail("unknown keyword '" + std::string(word.empty() ? line.substr(0, 1) : word) + "'");
      }
      // The first keyword of an entry claims the waiting fuzzy flag and records the line that
      // finish() reports.
      if (next == Part::Context || (next == Part::Id && !e.hasContext)) {
        e.fuzzy = pendingFuzzy;
        pendingFuzzy = false;
        e.line = lineNo;
      } else if (next == Part::Id) {
        // A flags line may also stand between msgctxt and msgid, so the flag is added to what the
        // entry already has.
        e.fuzzy = e.fuzzy || pendingFuzzy;
        pendingFuzzy = false;
      }
      // Remembered beyond this line so that continuation strings are added to the same msgstr[N].
      strIndex = index;
      part = next;
      while (!rest.empty() && (rest[0] == ' ' || rest[0] == '\t')) rest.remove_prefix(1);
    } else if (part == Part::None) {
      fail("a string outside any entry");
    }
    // The quoted string, with C's escapes.
    if (rest.empty() || rest[0] != '"') fail("a quoted string expected");
    std::string value;
    size_t p = 1;
    bool closed = false;
    while (p < rest.size()) {
      const char c = rest[p++];
      if (c == '"') {
        closed = true;
        break;
      }
      if (c != '\\') {
        value += c;
        continue;
      }
      if (p >= rest.size()) fail("a '\\' at the end of the line");
      const char x = rest[p++];
      switch (x) {
        case 'n': value += '\n'; break;
        case 't': value += '\t'; break;
        case 'r': value += '\r'; break;
        case '"': value += '"'; break;
        case '\\': value += '\\'; break;
        case 'a': value += '\a'; break;
        case 'b': value += '\b'; break;
        case 'f': value += '\f'; break;
        case 'v': value += '\v'; break;
        default:
          if (x >= '0' && x <= '7') {
            int v = x - '0';
            // Up to three octal digits in all: "\101" gives 1, then 8, then 65, the letter A. Zero
            // and values above 255, such as "\400" = 256, are refused.
            for (int k = 0; k < 2 && p < rest.size() && rest[p] >= '0' && rest[p] <= '7'; ++k) v = v * 8 + (rest[p++] - '0');
            if (v == 0 || v > 255) fail("a bad octal escape");
            value += static_cast<char>(v);
          } else {
            fail(std::string("an unknown escape '\\") + x + "'");
          }
      }
    }
    if (!closed) fail("a string without its closing '\"'");
    while (p < rest.size() && (rest[p] == ' ' || rest[p] == '\t')) ++p;
    if (p != rest.size()) fail("text after the closing '\"'");
    // Appending is what joins a string split over several lines; nothing is put between the
    // pieces.
    switch (part) {
      case Part::Context: e.context += value; break;
      case Part::Id: e.id += value; break;
      case Part::Plural: e.plural += value; break;
      case Part::Str: e.forms[strIndex] += value; break;
      case Part::None: break;
    }
    if (at > text.size()) break;
  }
  // No later keyword closes the last entry, so it is done here.
  finish();
  // finish() returns for the header before its own UTF-8 check, and octal escapes may have made
  // invalid bytes in it too.
  if (!ValidUtf8(header)) fail("the header is not UTF-8");

  // The header: UTF-8 only, and the plural rule the plural entries need.
  lineNo = 1;
  const std::string type = HeaderField(header, "Content-Type");
  // The charset is everything after "charset=" in the field, compared without regard to case. A
  // header that names none is accepted.
  if (const size_t cs = type.find("charset="); cs != std::string::npos) {
    std::string charset = type.substr(cs + 8);
    for (char& c : charset) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (charset != "utf-8") fail("the catalog must be UTF-8, not " + type.substr(cs + 8));
  }
  cat.language_ = HeaderField(header, "Language");
  const std::string forms = HeaderField(header, "Plural-Forms");
  if (!forms.empty()) {
    // The search for plural= starts behind nplurals=, so the two must stand in that order.
    const size_t np = forms.find("nplurals="), pl = forms.find("plural=", np == std::string::npos ? 0 : np + 9);
    if (np == std::string::npos || pl == std::string::npos) fail("Plural-Forms needs nplurals= and plural=");
    try {
      // std::stoi stops at the first character that is not a digit, so "3; plural=..." gives 3. It
      // throws when no number is there or it does not fit an int.
      cat.nplurals_ = std::stoi(forms.substr(np + 9));
    } catch (const std::exception&) {
      fail("a bad nplurals in Plural-Forms");
    }
    if (cat.nplurals_ < 1 || cat.nplurals_ > 6) fail("nplurals must be 1 to 6");
    std::string expr = forms.substr(pl + 7);
    if (const size_t semi = expr.find(';'); semi != std::string::npos) expr.resize(semi);
    auto rule = std::make_shared<PluralRule>();
    try {
      rule->root = PluralParser(expr, *rule).Parse();
    } catch (const std::runtime_error& ex) {
      fail(ex.what());
    }
    cat.plural_ = std::move(rule);
  }
  // Done last because the header may stand anywhere in the text, so nplurals is known only now.
  // Single-form entries are not compared. FindPlural relies on this check to index without one of
  // its own.
  for (const auto& [key, f] : cat.entries_)
    if (f.size() > 1 && f.size() != static_cast<size_t>(cat.nplurals_)) {
      lineNo = 1;
      fail("msgid \"" + key.substr(key.find('\4') + 1) + "\" has " + std::to_string(f.size()) + " plural forms, the header " +
           std::to_string(cat.nplurals_));
    }
  return cat;
}

std::vector<std::string> Catalog::Translations() const {
  std::vector<std::string> out;
  // Flattens the entries: each one's forms stay together and in order, but their msgid and context
  // are left out.
  for (const auto& [key, forms] : entries_) out.insert(out.end(), forms.begin(), forms.end());
  return out;
}

// Picks the form for a count. With "n==1 ? 0 : n%10>=2 ? 1 : 2", 1 gives form 0, 23 gives 1 (23%10
// is 3) and 11 gives 2.
int Catalog::PluralIndex(long long n) const {
  // Without a Plural-Forms header the choice is between one and many, as in English.
  if (!plural_) return n == 1 ? 0 : 1;
  const long long i = plural_->Eval(plural_->root, n);
  // A rule may compute any number; a result outside the declared forms falls back to form 0 so
  // that it can be used as an index.
  return i < 0 || i >= nplurals_ ? 0 : static_cast<int>(i);
}

// Finds entries with exactly one form; one with several is a miss here and needs FindPlural. The
// pointer refers to the catalog's own string, so it must not outlive the catalog.
const std::string* Catalog::Find(std::string_view context, std::string_view msgid) const {
  auto it = entries_.find(Key(context, msgid));
  return it == entries_.end() || it->second.size() != 1 ? nullptr : &it->second[0];
}

const std::string* Catalog::FindPlural(std::string_view context, std::string_view msgid, long long n) const {
  auto it = entries_.find(Key(context, msgid));
  if (it == entries_.end() || it->second.size() < 2) return nullptr;
  // Always in range: with a rule the index is below nplurals, which Parse matched to the number of
  // forms, and without one it is 0 or 1 while at least two forms exist.
  return &it->second[static_cast<size_t>(PluralIndex(n))];
}

// ---- the player's language ----------------------------------------------------------------

namespace {
const Catalog* Current() {
  // There may be no engine; the callers then treat every text as untranslated.
  const Engine* e = Engine::CurrentOrNull();
  return e ? &e->catalog() : nullptr;
}
}  // namespace

std::string Tr(std::string_view msgid) { return TrC({}, msgid); }

std::string TrC(std::string_view context, std::string_view msgid) {
  const Catalog* c = Current();
  const std::string* s = c ? c->Find(context, msgid) : nullptr;
  return s ? *s : std::string(msgid);
}

// Looks up by the singular text alone; the plural serves only as the fallback when n is not 1. The
// chosen form gets its {n} filled with the count, translated or not.
std::string TrN(std::string_view singular, std::string_view plural, long long n) {
  const Catalog* c = Current();
  const std::string* s = c ? c->FindPlural({}, singular, n) : nullptr;
  const std::string_view form = s ? std::string_view(*s) : n == 1 ? singular : plural;
  return FillPlaces(form, {{"n", std::to_string(n)}});
}

// Translates first and fills after, because the catalog is keyed by the pattern with its places
// still in it.
std::string Tr(std::string_view msgid, const TextArgs& args) { return FillPlaces(Tr(msgid), args); }

// Replaces each {name} found in args in a single pass. Inserted values are not scanned again, so a
// value that itself contains "{n}" appears as it is.
std::string FillPlaces(std::string_view pattern, const TextArgs& args) {
  if (args.empty()) return std::string(pattern);
  std::string out;
  out.reserve(pattern.size());
  for (size_t i = 0; i < pattern.size();) {
    if (pattern[i] == '{') {
      const size_t close = pattern.find('}', i + 1);
      if (close != std::string_view::npos) {
        const std::string_view name = pattern.substr(i + 1, close - i - 1);
        auto it = std::find_if(args.begin(), args.end(), [&](const auto& a) { return a.first == name; });
        if (it != args.end()) {
          out += it->second;
          i = close + 1;
          continue;
        }
      }
    }
    // An unknown name or an unclosed brace is copied as plain text, one character at a time. In
    // "{a {n}" the first brace finds no match and is kept, and the scan goes on to fill {n}.
    out += pattern[i++];
  }
  return out;
}

}  // namespace td
