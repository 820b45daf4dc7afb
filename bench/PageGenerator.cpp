/*
 * Builds an HTML page in memory that resembles an API reference and has at least the requested
 * number of bytes. A fixed head comes first, then numbered sections of random blocks until the
 * size is reached, then a fixed tail. The helpers append to one shared string and draw from one
 * random generator, so what they write depends on the order of all calls before. The seed comes
 * from the size alone: equal sizes give equal pages, and one draw more or less changes everything
 * after it.
 */
#include "bench/PageGenerator.h"

#include <array>
#include <cstdint>
#include <string_view>

namespace ravelto::bench {
namespace {

// SplitMix64: small, fast and the same on every platform.
class Random {
public:
    explicit Random(std::uint64_t seed) : state_(seed) {}
    // Steps the state by an odd constant and returns a mixed copy of it. The arithmetic is
    // unsigned, so overflow wraps around as the method needs; an odd step visits every 64-bit
    // state before one repeats.
    std::uint64_t Next() {
        std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    // Gives 0 to n - 1, so n must not be 0. The remainder favours small values slightly, which
    // doesn't matter for the small ranges used here.
    std::size_t Below(std::size_t n) { return static_cast<std::size_t>(Next() % n); }
    bool OneIn(std::size_t n) { return Below(n) == 0; }

private:
    std::uint64_t state_;
};

// A word listed twice, such as "is", comes up twice as often. The accented words and curly quotes
// put multi-byte UTF-8 into the page. Any change here changes every generated page.
constexpr std::array<std::string_view, 64> Vocabulary = {
    "the",      "stream", "buffer",   "returns", "a",        "value",    "of",       "when",
    "callback", "is",     "called",   "with",    "error",    "data",     "event",    "emitted",
    "process",  "module", "function", "string",  "object",   "options",  "default",  "property",
    "method",   "file",   "system",   "path",    "server",   "client",   "request",  "response",
    "handle",   "signal", "timer",    "promise", "resolved", "rejected", "argument", "encoding",
    "length",   "number", "to",       "and",     "in",       "for",      "is",       "not",
    "that",     "if",     "or",       "by",      "this",     "may",      "be",       "used",
    "Müller",   "naïve",  "café",     "über",    "straße",   "résumé",   "“quoted”", "déjà"};

// Stored already escaped, because they go into the page as they are.
constexpr std::array<std::string_view, 8> Entities = {"&amp;", "&auml;", "&uuml;", "&quot;",
                                                      "&lt;",  "&gt;",   "&nbsp;", "&copy;"};

// Holds the page while it grows. Good for one page, since Page moves the text out at the end.
class Writer {
public:
    // Adding the size to the seed makes pages of different sizes differ from the start, rather
    // than one being a longer copy of the other. The extra 64 KiB leave room for the last section
    // to run past the size without moving a large buffer.
    explicit Writer(std::size_t minBytes) : random_(0x5EED0F7A9E5ull + minBytes) {
        out_.reserve(minBytes + 64 * 1024);
    }
    std::string Page(std::size_t minBytes);

private:
    void Words(std::size_t n);
    void Space(std::string_view indent);
    void Sentence(std::string_view indent);
    void Paragraph(std::string_view indent);
    void Head();
    void Section(std::size_t number);
    void List(std::string_view indent);
    void Table(std::string_view indent);
    void Code(std::string_view indent);
    void Image(std::size_t number, std::string_view indent);

    Random random_;
    std::string out_;
};

// Joins words with plain blanks and never breaks a line, unlike Space; a count of 0 writes
// nothing.
void Writer::Words(std::size_t n) {
    for (std::size_t i = 0; i < n; ++i) {
        if (i > 0) {
            out_ += ' ';
        }
        out_ += Vocabulary[random_.Below(Vocabulary.size())];
    }
}

// A blank between words, or a line break when the line has grown past about
// eighty characters, as an editor or a documentation generator wraps text.
void Writer::Space(std::string_view indent) {
    // Counts bytes, including the line break itself: with a size of 100 and the last break at 19
    // the difference is 81, so the line wraps. The head has already written a line break, so the
    // search finds one.
    if (out_.size() - out_.rfind('\n') > 80) {
        out_ += '\n';
        out_ += indent;
    } else {
        out_ += ' ';
    }
}

// Words with now and then an inline tag or an entity.
void Writer::Sentence(std::string_view indent) {
    // Between 4 and 17 positions; one can hold several words when it becomes a link or an
    // emphasis.
    std::size_t const words = 4 + random_.Below(14);
    for (std::size_t i = 0; i < words; ++i) {
        if (i > 0) {
            Space(indent);
        }
        // Five of the 40 values give markup or an entity, so about one position in eight isn't a
        // plain word.
        switch (random_.Below(40)) {
        case 0:
            out_ += "<a href=\"#section-";
            out_ += std::to_string(random_.Below(5000));
            out_ += "\">";
            Words(1 + random_.Below(3));
            out_ += "</a>";
            break;
        case 1:
            out_ += "<code>";
            Words(1);
            out_ += "()</code>";
            break;
        case 2:
            out_ += "<em>";
            Words(1 + random_.Below(2));
            out_ += "</em>";
            break;
        case 3:
            out_ += "<strong>";
            Words(1);
            out_ += "</strong>";
            break;
        case 4:
            out_ += Entities[random_.Below(Entities.size())];
            break;
        default:
            Words(1);
        }
    }
    out_ += random_.OneIn(5) ? "," : ".";
}

// One to five sentences. Wrapped lines start with the same indent, so the text holds line breaks
// and runs of blanks as hand-wrapped HTML does.
void Writer::Paragraph(std::string_view indent) {
    out_ += indent;
    out_ += "<p>";
    std::size_t const sentences = 1 + random_.Below(5);
    for (std::size_t i = 0; i < sentences; ++i) {
        if (i > 0) {
            Space(indent);
        }
        Sentence(indent);
    }
    out_ += "</p>\n";
}

// The style and script hold bare "<", ">" and quotes, even something that looks like a tag, which
// a scanner must not take for markup. The two div elements opened at the end are closed by the
// tail in Page.
void Writer::Head() {
    out_ += "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n  <meta charset=\"utf-8\">\n"
            "  <meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n"
            "  <meta name=\"description\" content=\"Reference of the stream &amp; buffer "
            "modules\">\n"
            "  <title>API reference &ndash; streams</title>\n"
            "  <link rel=\"stylesheet\" href=\"assets/style.css\">\n"
            "  <style>\n"
            "    body { font-family: \"Lato\", sans-serif; margin: 0 auto; }\n"
            "    nav > ul li a:hover { color: #43853d; }\n"
            "    pre, code { font-family: monospace; white-space: pre-wrap; }\n"
            "    .note::before { content: \"Note: <\"; }\n"
            "  </style>\n"
            "  <script>\n"
            "    // Follow the system's theme; \"dark\" or \"light\" <when> stored\n"
            "    const theme = localStorage.getItem('theme');\n"
            "    if (theme !== null && theme.length > 0) {\n"
            "      document.documentElement.classList.add(theme + '-mode');\n"
            "    }\n"
            "  </script>\n"
            "</head>\n<body class=\"alt\">\n<div id=\"content\">\n  <div id=\"column2\">\n";
}

void Writer::List(std::string_view indent) {
    out_ += indent;
    out_ += "<ul>\n";
    std::size_t const items = 2 + random_.Below(5);
    for (std::size_t i = 0; i < items; ++i) {
        out_ += indent;
        out_ += "  <li><code>";
        Words(1);
        out_ += "</code> &lt;string&gt; ";
        Words(3 + random_.Below(8));
        out_ += ".</li>\n";
    }
    out_ += indent;
    out_ += "</ul>\n";
}

void Writer::Table(std::string_view indent) {
    out_ += indent;
    out_ += "<table class=\"api\">\n";
    std::size_t const rows = 2 + random_.Below(4);
    for (std::size_t r = 0; r < rows; ++r) {
        out_ += indent;
        out_ += "  <tr><td>";
        Words(1 + random_.Below(2));
        out_ += "</td><td>";
        Words(2 + random_.Below(6));
        out_ += "</td></tr>\n";
    }
    out_ += indent;
    out_ += "</table>\n";
}

// Only the first line is indented: inside pre, blanks are content and would show. The comparison
// signs and ampersands are escaped for the same reason, as they are text here.
void Writer::Code(std::string_view indent) {
    out_ += indent;
    out_ += "<pre><code class=\"language-js\">const { ";
    Words(1);
    out_ += " } = require('node:stream');\n"
            "if (a &lt; b &amp;&amp; b &gt; 0) {\n"
            "  console.log(&quot;done&quot;);\n"
            "}</code></pre>\n";
}

// The number is the section's, so several images in one section share a file name. No vocabulary
// word holds a straight quote, so the alt text can't end its attribute early.
void Writer::Image(std::size_t number, std::string_view indent) {
    out_ += indent;
    out_ += "<img src=\"images/figure-";
    out_ += std::to_string(number);
    out_ += ".png\" alt=\"";
    Words(2 + random_.Below(5));
    out_ += "\" width=\"640\" height=\"360\">\n";
}

// The number gives both ids: the heading's own mark links to "h-N", and links in sentences aim at
// "section-N".
void Writer::Section(std::size_t number) {
    std::string const id = std::to_string(number);
    out_ += "    <section id=\"section-" + id + "\">\n      <h2 id=\"h-" + id + "\">";
    Words(2 + random_.Below(4));
    out_ += " <a class=\"mark\" href=\"#h-" + id + "\">#</a></h2>\n";
    // Multiples of 16 are also multiples of 4, so they must be tested first. Sections 0, 16 and 32
    // get a comment over two lines; 4, 8, 12 and 20 a short one.
    if (number % 16 == 0) {
        out_ += "      <!-- generated from the sources,\n         section " + id +
                "; edit those, not this page -->\n";
    } else if (number % 4 == 0) {
        out_ += "      <!-- section " + id + " -->\n";
    }
    out_ += "      <div class=\"api_metadata\">\n        <div class=\"note\">\n";
    std::size_t const blocks = 2 + random_.Below(6);
    for (std::size_t i = 0; i < blocks; ++i) {
        // Half of the two to seven blocks are paragraphs; the other four kinds share the rest
        // equally.
        switch (random_.Below(8)) {
        case 0:
            List("          ");
            break;
        case 1:
            Table("          ");
            break;
        case 2:
            Code("          ");
            break;
        case 3:
            Image(number, "          ");
            break;
        default:
            Paragraph("          ");
        }
    }
    out_ += "        </div>\n      </div>\n    </section>\n";
}

std::string Writer::Page(std::size_t minBytes) {
    Head();
    std::string const tail = "  </div>\n</div>\n<script src=\"assets/api.js\"></script>\n"
                             "</body>\n</html>\n";
    // Counting the tail in advance makes the finished page reach minBytes. Sections are written
    // whole, so it usually runs a little over. A size smaller than head and tail together gives a
    // page without sections.
    for (std::size_t number = 0; out_.size() + tail.size() < minBytes; ++number) {
        Section(number);
    }
    out_ += tail;
    // A member isn't moved on return by itself; without std::move the whole page would be copied.
    return std::move(out_);
}

} // namespace

std::string GeneratePage(std::size_t minBytes) {
    return Writer(minBytes).Page(minBytes);
}

} // namespace ravelto::bench
