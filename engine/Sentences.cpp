#include "engine/Sentences.h"

#include "engine/Attributes.h"
#include "engine/Errors.h"
#include "engine/Messages.h"

#include <algorithm>
#include <charconv>
#include <utility>

namespace ravelto {

namespace {

// The inline elements and their short names, sorted by element.
constexpr std::pair<std::string_view, std::string_view> inlineNames[] = {
    {"a", "a"},       {"abbr", "abbr"},     {"acronym", "acronym"},
    {"b", "b"},       {"bdi", "bdi"},       {"bdo", "bdo"},
    {"big", "big"},   {"br", "br"},         {"cite", "cite"},
    {"code", "c"},    {"data", "data"},     {"del", "del"},
    {"dfn", "dfn"},   {"em", "i"},          {"font", "font"},
    {"i", "i"},       {"img", "img"},       {"ins", "ins"},
    {"kbd", "c"},     {"mark", "mark"},     {"q", "q"},
    {"s", "s"},       {"samp", "c"},        {"small", "small"},
    {"span", "span"}, {"strike", "strike"}, {"strong", "b"},
    {"sub", "sub"},   {"sup", "sup"},       {"time", "time"},
    {"tt", "c"},      {"u", "u"},           {"var", "c"},
    {"wbr", "wbr"},
};
static_assert(std::is_sorted(std::begin(inlineNames), std::end(inlineNames),
                             [](const auto& x, const auto& y) { return x.first < y.first; }),
              "the inline elements must be sorted by name");

bool IsGapBlank(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}

// Whether the page's bytes [from, to) are only blanks, line breaks and
// "&nbsp;".
bool BlankGap(std::string_view source, std::size_t from, std::size_t to) {
    for (std::size_t i = from; i < to;) {
        if (IsGapBlank(source[i])) {
            ++i;
        } else if (source.compare(i, 6, "&nbsp;") == 0 && i + 6 <= to) {
            i += 6;
        } else {
            return false;
        }
    }
    return true;
}

char Lower(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

bool SameName(std::string_view x, std::string_view y) {
    if (x.size() != y.size())
        return false;
    for (std::size_t i = 0; i < x.size(); ++i)
        if (Lower(x[i]) != Lower(y[i]))
            return false;
    return true;
}

// The blanks between two pieces of a sentence as its text holds them: a
// run of blanks and line breaks one blank, a "&nbsp;" as it stands, so that
// the page keeps it.
void AppendGap(std::string& text, std::string_view gap) {
    bool blank = false;
    for (std::size_t i = 0; i < gap.size();) {
        if (gap.compare(i, 6, "&nbsp;") == 0) {
            text += "&nbsp;";
            blank = false;
            i += 6;
            continue;
        }
        if (!blank)
            text += ' ';
        blank = true;
        ++i;
    }
}

constexpr std::size_t None = static_cast<std::size_t>(-1);

using Token = SentenceToken;

// partner[i]: the token that closes (or opens) token i's element, or None.
// An end tag closes the innermost open element of its name; those opened
// inside that one and not closed keep no partner, so no two pairs cross.
void Pair(const std::vector<Token>& tokens, std::size_t a, std::size_t b,
          std::vector<std::size_t>& partner) {
    std::vector<std::size_t> open;
    for (std::size_t i = a; i <= b; ++i) {
        partner[i] = None;
        if (tokens[i].Item != None)
            continue;
        const MarkupMark* mark = &tokens[i].Mark;
        if (mark->TagKind == InlineTag::Kind::Open) {
            open.push_back(i);
        } else if (mark->TagKind == InlineTag::Kind::Close) {
            for (std::size_t s = open.size(); s-- > 0;) {
                if (SameName(tokens[open[s]].Mark.Name, mark->Name)) {
                    partner[open[s]] = i;
                    partner[i] = open[s];
                    open.resize(s);
                    break;
                }
            }
        }
    }
}

// The first and last token of a run's sentence, its enclosing tags and the
// tags at its edges that hold no text left outside; first > last when
// nothing is left.
std::pair<std::size_t, std::size_t> Trim(const std::vector<Token>& tokens, std::size_t a,
                                         std::size_t b, std::vector<std::size_t>& partner,
                                         const std::vector<std::size_t>& textsBefore) {
    Pair(tokens, a, b, partner);
    // Whether a text stands between tokens x and y.
    const auto textBetween = [&](std::size_t x, std::size_t y) {
        return textsBefore[y] - textsBefore[x + 1] > 0;
    };
    const auto drop = [&](std::size_t i) {
        if (partner[i] != None)
            partner[partner[i]] = None;
    };
    while (a <= b) {
        if (tokens[a].Item == None) {
            const std::size_t p = partner[a];
            if (tokens[a].Mark.TagKind == InlineTag::Kind::Open && p == b) {
                ++a;
                --b;
                continue;
            }
            if (tokens[a].Mark.TagKind != InlineTag::Kind::Open || p == None ||
                !textBetween(a, p)) {
                drop(a);
                ++a;
                continue;
            }
        }
        if (tokens[b].Item == None) {
            const std::size_t p = partner[b];
            if (tokens[b].Mark.TagKind != InlineTag::Kind::Close || p == None ||
                !textBetween(p, b)) {
                drop(b);
                if (b == 0)
                    return {1, 0};
                --b;
                continue;
            }
        }
        break;
    }
    return {a, b};
}

} // namespace

std::string_view InlineNameOf(std::string_view element) {
    const std::size_t n = element.size();
    if (n == 0 || n > 7)
        return {};
    const char first = Lower(element[0]);
    if (first < 'a' || first > 'w')
        return {};
    // The elements of the table that begin with the name's letter, by its
    // index there: most tags are looked for among two or three.
    static constexpr struct Range {
        unsigned char Begin = 0;
        unsigned char End = 0;
    } byLetter[] = {
        {0, 3},   {3, 8}, {8, 10},  {10, 13}, {13, 14}, {14, 15}, {0, 0},   {0, 0},
        {15, 18}, {0, 0}, {18, 19}, {0, 0},   {19, 20}, {0, 0},   {0, 0},   {0, 0},
        {20, 21}, {0, 0}, {21, 29}, {29, 31}, {31, 32}, {32, 33}, {33, 34},
    };
    const Range range = byLetter[first - 'a'];
    for (unsigned k = range.Begin; k < range.End; ++k) {
        const std::string_view name = inlineNames[k].first;
        if (name.size() != n)
            continue;
        std::size_t i = 1;
        while (i < n && Lower(element[i]) == name[i])
            ++i;
        if (i == n)
            return inlineNames[k].second;
    }
    return {};
}

MarkupMark MarkOfTag(std::string_view tag, std::size_t begin, std::size_t end) {
    MarkupMark mark;
    mark.Begin = begin;
    mark.End = end;
    if (tag.empty() ||
        !(tag[0] == '/' || (tag[0] >= 'a' && tag[0] <= 'z') || (tag[0] >= 'A' && tag[0] <= 'Z')))
        return mark;
    const std::string_view name = TagNameOf(tag);
    mark.Element = InlineNameOf(name);
    if (mark.Element.empty())
        return mark;
    mark.Name = name;
    if (tag[0] == '/')
        mark.TagKind = InlineTag::Kind::Close;
    else if (mark.Element == std::string_view("br") || mark.Element == std::string_view("img") ||
             mark.Element == std::string_view("wbr") || IsSelfClosing(tag))
        mark.TagKind = InlineTag::Kind::Empty;
    else
        mark.TagKind = InlineTag::Kind::Open;
    return mark;
}

void AppendSentenceText(std::string& out, std::string_view text) {
    std::size_t from = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c != '<' && c != '&')
            continue;
        if (c == '&' && text.compare(i + 1, 3, "lt;") != 0 && text.compare(i + 1, 4, "amp;") != 0)
            continue;
        out.append(text.substr(from, i - from));
        out += c == '<' ? "&lt;" : "&amp;";
        from = i + 1;
    }
    out.append(text.substr(from));
}

std::string SentenceTextOf(std::string_view text) {
    std::string out;
    out.reserve(text.size() + 8);
    AppendSentenceText(out, text);
    return out;
}

std::vector<SentencePiece> SentencePieces(std::string_view text) {
    std::vector<SentencePiece> pieces;
    const auto addText = [&](std::string_view raw) {
        if (raw.empty())
            return;
        SentencePiece piece;
        piece.Text.reserve(raw.size());
        for (std::size_t i = 0; i < raw.size(); ++i) {
            if (raw.compare(i, 4, "&lt;") == 0) {
                piece.Text += '<';
                i += 3;
            } else if (raw.compare(i, 5, "&amp;") == 0) {
                piece.Text += '&';
                i += 4;
            } else {
                piece.Text += raw[i];
            }
        }
        pieces.push_back(std::move(piece));
    };
    std::size_t at = 0;
    for (const InlineTag& tag : ScanTags(text).Tags) {
        addText(text.substr(at, tag.Begin - at));
        SentencePiece piece;
        piece.IsTag = true;
        piece.Tag = tag;
        pieces.push_back(std::move(piece));
        at = tag.End;
    }
    addText(text.substr(at));
    return pieces;
}

const SentenceTag* FindSentenceTag(const Document& doc, const Sentence& sentence,
                                   const InlineTag& tag) {
    for (const SentenceTag& t : TagsOf(doc, sentence))
        if (t.TagKind == tag.TagKind && t.Number == tag.Number && t.Name == tag.Name)
            return &t;
    return nullptr;
}

std::optional<std::string> SentenceFault(const Document& doc, std::size_t k) {
    if (!SentenceOf(doc, k) || !TextChanged(doc, k))
        return std::nullopt;
    const std::optional<std::string> fault = TagFault(TextAsLoaded(doc, k), doc.TextItems[k].Text);
    if (!fault)
        return std::nullopt;
    return Say("text %d: %s", {std::to_string(k + 1), *fault});
}

void RefuseBrokenSentences(const Document& doc) {
    for (const Sentence& sentence : doc.Sentences)
        if (const std::optional<std::string> fault = SentenceFault(doc, sentence.Item))
            throw Error(*fault);
}

namespace {

void AppendSpelling(std::string& text, const SentenceTag& tag) {
    text += tag.TagKind == InlineTag::Kind::Close ? "</" : "<";
    text += tag.Name;
    char digits[24];
    const char* end = std::to_chars(digits, digits + sizeof digits, tag.Number).ptr;
    text.append(digits, static_cast<std::size_t>(end - digits));
    text += tag.TagKind == InlineTag::Kind::Empty ? "/>" : ">";
}

} // namespace

SentenceJoiner::SentenceJoiner(Document& doc) : doc_(doc) {
    // Room for as many as a page of this size may hold; what is reserved
    // and never used is never touched.
    doc.SentenceTags.reserve(doc.Source.size() / 32 + 16);
    doc.Sentences.reserve(doc.Source.size() / 128 + 16);
}

SentenceJoiner::~SentenceJoiner() = default;

void SentenceJoiner::Text(std::size_t begin, std::size_t end, bool preformatted) {
    Token t;
    t.Begin = begin;
    t.End = end;
    t.Parts = preformatted;
    if (preformatted || (!run_.empty() && !BlankGap(doc_.Source, run_.back().End, begin)))
        CloseRun();
    // The last item, wherever the run before put it.
    t.Item = doc_.TextItems.size() - 1;
    Add(t);
}

void SentenceJoiner::Mark(const MarkupMark& mark) {
    Token t;
    t.Begin = mark.Begin;
    t.End = mark.End;
    t.Mark = mark;
    t.Parts = mark.Element.empty();
    Add(t);
}

void SentenceJoiner::Add(const Token& t) {
    if (t.Parts) {
        CloseRun();
        return;
    }
    if (!run_.empty() && !BlankGap(doc_.Source, run_.back().End, t.Begin))
        CloseRun();
    run_.push_back(t);
}

void SentenceJoiner::CloseRun() {
    if (run_.empty())
        return;
    const std::size_t n = run_.size();
    textsBefore_.assign(n + 1, 0);
    for (std::size_t i = 0; i < n; ++i)
        textsBefore_[i + 1] = textsBefore_[i] + (run_[i].Item != None ? 1 : 0);
    if (textsBefore_[n] >= 2)
        Join(n);
    run_.clear();
}

// The run's sentence, if one is left once its edges are trimmed.
void SentenceJoiner::Join(std::size_t n) {
    const std::string_view source(doc_.Source);
    partner_.assign(n, None);
    const auto [first, last] = Trim(run_, 0, n - 1, partner_, textsBefore_);
    if (first > last || textsBefore_[last + 1] - textsBefore_[first] < 2)
        return;
    Pair(run_, first, last, partner_);
    Joined s;
    members_.clear();
    s.Begin = run_[first].Begin;
    s.End = run_[last].End;
    s.FirstTag = doc_.SentenceTags.size();
    s.TagCount = last + 1 - first - (textsBefore_[last + 1] - textsBefore_[first]);
    std::size_t size = 0;
    for (std::size_t i = first; i <= last; ++i)
        size += run_[i].Item != None ? doc_.TextItems[run_[i].Item].Text.size() + 8 : 12;
    s.Text.reserve(size);
    number_.assign(last - first + 1, 0);
    unsigned long next = 1;
    for (std::size_t i = first; i <= last; ++i) {
        const Token& t = run_[i];
        if (i > first)
            AppendGap(s.Text, source.substr(run_[i - 1].End, t.Begin - run_[i - 1].End));
        if (t.Item != None) {
            const TTextItem& item = doc_.TextItems[t.Item];
            if (s.FirstItem == None)
                s.FirstItem = t.Item;
            AppendSentenceText(s.Text, item.Text);
            members_.push_back(t.Item);
            if (i == first)
                s.LeadingSpace = item.LeadingSpace;
            if (i == last)
                s.TrailingSpace = item.TrailingSpace;
            continue;
        }
        SentenceTag tag;
        tag.Begin = t.Begin;
        tag.End = t.End;
        tag.Name = t.Mark.Element;
        const bool paired = partner_[i] != None;
        if (paired && t.Mark.TagKind == InlineTag::Kind::Close) {
            tag.TagKind = InlineTag::Kind::Close;
            tag.Number = number_[partner_[i] - first];
        } else {
            tag.TagKind = paired ? InlineTag::Kind::Open : InlineTag::Kind::Empty;
            tag.Number = next++;
        }
        number_[i - first] = tag.Number;
        AppendSpelling(s.Text, tag);
        doc_.SentenceTags.push_back(tag);
    }
    Place(s);
}

// The sentence in the place of its first text, or before the values of its
// tags that stand before that text; its texts taken out. Only the items of
// the run and those after it move, which were made last.
void SentenceJoiner::Place(Joined& s) {
    std::vector<TTextItem>& items = doc_.TextItems;
    const std::size_t first = s.FirstItem;
    std::size_t from = first;
    while (from > 0 && items[from - 1].Begin >= s.Begin)
        --from;
    // The loaded copies of the texts the sentence takes in go with them.
    for (const std::size_t member : members_)
        doc_.DropLoaded(items[member]);
    // The values before the first text wait while the sentence takes the
    // first place.
    heldItems_.clear();
    for (std::size_t q = from; q < first; ++q)
        heldItems_.push_back(std::move(items[q]));
    std::size_t w = from;
    TTextItem sentence(w, {});
    sentence.IsSentence = true;
    sentence.LeadingSpace = s.LeadingSpace;
    sentence.TrailingSpace = s.TrailingSpace;
    sentence.Begin = static_cast<std::uint32_t>(s.Begin);
    sentence.End = static_cast<std::uint32_t>(s.End);
    const std::string_view bytes = std::string_view(doc_.Source).substr(s.Begin, s.End - s.Begin);
    if (bytes != s.Text) {
        doc_.KeepLoaded(sentence, std::move(s.Text));
    } else {
        sentence.Text = ItemText::View(bytes);
    }
    items[w] = std::move(sentence);
    doc_.Sentences.push_back({w, s.FirstTag, s.TagCount});
    ++w;
    for (std::size_t h = 0; h < heldItems_.size(); ++h, ++w) {
        items[w] = std::move(heldItems_[h]);
        items[w].Index = static_cast<std::uint32_t>(w);
    }
    // w is first + 1 now, the member there taken by the sentence or a value.
    std::size_t m = 1; // the next of members_, which ascend from first
    for (std::size_t r = first + 1; r < items.size(); ++r) {
        if (m < members_.size() && members_[m] == r) {
            ++m;
            continue;
        }
        if (r != w)
            items[w] = std::move(items[r]);
        items[w].Index = static_cast<std::uint32_t>(w);
        ++w;
    }
    items.resize(w, TTextItem(0, {}));
}

void SentenceJoiner::Finish() {
    CloseRun();
}

} // namespace ravelto
