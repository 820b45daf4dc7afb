#include "engine/Sentences.h"

#include "engine/Attributes.h"
#include "engine/Errors.h"
#include "engine/Messages.h"

#include <algorithm>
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

constexpr std::string_view CommentName = "cm";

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

// What stands between the texts of a block, in the page's order.
struct Token {
    std::size_t Begin = 0;
    std::size_t End = 0;
    std::size_t Item = None;          // a text item, or None for a mark
    const MarkupMark* Mark = nullptr; // a tag or comment, or nullptr for a text
    bool Parts = false;               // parts sentences: a preformatted text, a block's tag
};

// partner[i]: the token that closes (or opens) token i's element, or None.
// An end tag closes the innermost open element of its name; those opened
// inside that one and not closed keep no partner, so no two pairs cross.
void Pair(const std::vector<Token>& tokens, std::size_t a, std::size_t b,
          std::vector<std::size_t>& partner) {
    std::vector<std::size_t> open;
    for (std::size_t i = a; i <= b; ++i) {
        partner[i] = None;
        const MarkupMark* mark = tokens[i].Mark;
        if (!mark)
            continue;
        if (mark->TagKind == InlineTag::Kind::Open) {
            open.push_back(i);
        } else if (mark->TagKind == InlineTag::Kind::Close) {
            for (std::size_t s = open.size(); s-- > 0;) {
                if (SameName(tokens[open[s]].Mark->Name, mark->Name)) {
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
        if (tokens[a].Mark) {
            const std::size_t p = partner[a];
            if (tokens[a].Mark->TagKind == InlineTag::Kind::Open && p == b) {
                ++a;
                --b;
                continue;
            }
            if (tokens[a].Mark->TagKind != InlineTag::Kind::Open || p == None ||
                !textBetween(a, p)) {
                drop(a);
                ++a;
                continue;
            }
        }
        if (tokens[b].Mark) {
            const std::size_t p = partner[b];
            if (tokens[b].Mark->TagKind != InlineTag::Kind::Close || p == None ||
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

struct Joined {
    std::size_t Begin = 0;
    std::size_t End = 0;
    std::string Text;
    std::vector<SentenceTag> Tags;
    bool LeadingSpace = false;
    bool TrailingSpace = false;
};

} // namespace

std::string_view InlineNameOf(std::string_view element) {
    if (element.empty() || element.size() > 7)
        return {};
    char lower[8] = {};
    for (std::size_t i = 0; i < element.size(); ++i)
        lower[i] = Lower(element[i]);
    const std::string_view name(lower, element.size());
    const auto* end = std::end(inlineNames);
    const auto* it = std::lower_bound(
        std::begin(inlineNames), end, name,
        [](const auto& entry, std::string_view wanted) { return entry.first < wanted; });
    return it != end && it->first == name ? it->second : std::string_view();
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
    else if (IsVoidElement(name) || IsSelfClosing(tag))
        mark.TagKind = InlineTag::Kind::Empty;
    else
        mark.TagKind = InlineTag::Kind::Open;
    return mark;
}

std::string SentenceTextOf(std::string_view text) {
    std::string out;
    out.reserve(text.size() + 8);
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '<')
            out += "&lt;";
        else if (c == '&' &&
                 (text.compare(i + 1, 3, "lt;") == 0 || text.compare(i + 1, 4, "amp;") == 0))
            out += "&amp;";
        else
            out += c;
    }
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

const SentenceTag* FindSentenceTag(const Sentence& sentence, const InlineTag& tag) {
    for (const SentenceTag& t : sentence.Tags)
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

void JoinSentences(Document& doc, const std::vector<MarkupMark>& marks) {
    const std::string_view source(doc.Source);
    // The texts and marks in the page's order; the values of tags are
    // inside their marks and part nothing.
    std::vector<Token> tokens;
    tokens.reserve(doc.TextItems.size() + marks.size());
    {
        std::size_t m = 0;
        for (std::size_t k = 0; k <= doc.TextItems.size(); ++k) {
            const bool last = k == doc.TextItems.size();
            if (!last) {
                const TTextItem& item = doc.TextItems[k];
                if (item.IsImage || item.IsContent || item.IsAttribute || item.IsBehaviour)
                    continue;
            }
            const std::size_t begin = last ? source.size() + 1 : doc.Spans[k].Begin;
            for (; m < marks.size() && marks[m].Begin < begin; ++m) {
                Token t;
                t.Begin = marks[m].Begin;
                t.End = marks[m].End;
                t.Mark = &marks[m];
                t.Parts = marks[m].Element.empty();
                tokens.push_back(t);
            }
            if (last)
                break;
            Token t;
            t.Begin = doc.Spans[k].Begin;
            t.End = doc.Spans[k].End;
            t.Item = k;
            t.Parts = doc.TextItems[k].IsPreformatted;
            tokens.push_back(t);
        }
    }
    // textsBefore[i]: the number of texts among tokens[0, i).
    std::vector<std::size_t> textsBefore(tokens.size() + 1, 0);
    for (std::size_t i = 0; i < tokens.size(); ++i)
        textsBefore[i + 1] = textsBefore[i] + (tokens[i].Item != None && !tokens[i].Parts ? 1 : 0);
    std::vector<std::size_t> partner(tokens.size(), None);
    std::vector<Joined> joined;
    std::vector<bool> member(doc.TextItems.size(), false);

    const auto join = [&](std::size_t a, std::size_t b) {
        if (textsBefore[b + 1] - textsBefore[a] < 2)
            return;
        const auto [first, last] = Trim(tokens, a, b, partner, textsBefore);
        if (first > last || textsBefore[last + 1] - textsBefore[first] < 2)
            return;
        Pair(tokens, first, last, partner);
        Joined s;
        s.Begin = tokens[first].Begin;
        s.End = tokens[last].End;
        std::vector<unsigned long> number(tokens.size() > 0 ? last - first + 1 : 0, 0);
        unsigned long next = 1;
        for (std::size_t i = first; i <= last; ++i) {
            const Token& t = tokens[i];
            if (i > first)
                AppendGap(s.Text, source.substr(tokens[i - 1].End, t.Begin - tokens[i - 1].End));
            if (!t.Mark) {
                const TTextItem& item = doc.TextItems[t.Item];
                s.Text += SentenceTextOf(item.Text);
                member[t.Item] = true;
                if (i == first)
                    s.LeadingSpace = item.LeadingSpace;
                if (i == last)
                    s.TrailingSpace = item.TrailingSpace;
                continue;
            }
            SentenceTag tag;
            tag.Begin = t.Begin;
            tag.End = t.End;
            tag.Name =
                t.Mark->Element.empty() ? std::string(CommentName) : std::string(t.Mark->Element);
            const bool paired = partner[i] != None;
            if (paired && t.Mark->TagKind == InlineTag::Kind::Close) {
                tag.TagKind = InlineTag::Kind::Close;
                tag.Number = number[partner[i] - first];
            } else {
                tag.TagKind = paired ? InlineTag::Kind::Open : InlineTag::Kind::Empty;
                tag.Number = next++;
            }
            number[i - first] = tag.Number;
            s.Text += tag.Spelling();
            s.Tags.push_back(std::move(tag));
        }
        joined.push_back(std::move(s));
    };

    std::size_t runStart = 0;
    for (std::size_t i = 0; i <= tokens.size(); ++i) {
        const bool end = i == tokens.size();
        if (!end && !tokens[i].Parts &&
            (i == runStart || BlankGap(source, tokens[i - 1].End, tokens[i].Begin)))
            continue;
        if (i > runStart)
            join(runStart, i - 1);
        runStart = end || tokens[i].Parts ? i + 1 : i;
    }
    if (joined.empty())
        return;

    // The items again, each sentence in the place of its first text, before
    // the values of its tags.
    std::vector<TTextItem> items;
    std::vector<std::string> display;
    std::vector<TextSpan> spans;
    std::vector<std::string> loaded;
    std::vector<Sentence> sentences;
    const std::size_t count =
        doc.TextItems.size() -
        static_cast<std::size_t>(std::count(member.begin(), member.end(), true)) + joined.size();
    items.reserve(count);
    display.reserve(count);
    spans.reserve(count);
    sentences.reserve(joined.size());
    std::size_t j = 0;
    const auto putSentence = [&](Joined& s) {
        const std::size_t n = items.size();
        TTextItem& item = items.emplace_back(n, s.Text);
        item.IsSentence = true;
        item.LeadingSpace = s.LeadingSpace;
        item.TrailingSpace = s.TrailingSpace;
        display.push_back(s.Text);
        TextSpan span;
        span.Begin = s.Begin;
        span.End = s.End;
        if (source.substr(s.Begin, s.End - s.Begin) != s.Text) {
            loaded.push_back(std::move(s.Text));
            span.Loaded = static_cast<std::uint32_t>(loaded.size());
        }
        spans.push_back(span);
        sentences.push_back({n, std::move(s.Tags)});
    };
    for (std::size_t k = 0; k < doc.TextItems.size(); ++k) {
        while (j < joined.size() && joined[j].Begin <= doc.Spans[k].Begin)
            putSentence(joined[j++]);
        if (member[k])
            continue;
        TTextItem& item = items.emplace_back(std::move(doc.TextItems[k]));
        item.Index = items.size() - 1;
        display.push_back(std::move(doc.DisplayTexts[k]));
        TextSpan span = doc.Spans[k];
        if (span.Loaded != 0) {
            loaded.push_back(std::move(doc.LoadedTexts[span.Loaded - 1]));
            span.Loaded = static_cast<std::uint32_t>(loaded.size());
        }
        spans.push_back(span);
    }
    while (j < joined.size())
        putSentence(joined[j++]);
    doc.TextItems = std::move(items);
    doc.DisplayTexts = std::move(display);
    doc.Spans = std::move(spans);
    doc.LoadedTexts = std::move(loaded);
    doc.Sentences = std::move(sentences);
}

} // namespace ravelto
