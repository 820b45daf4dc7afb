// A page of the preview reads the files of its own folder and below, each as
// the kind its request asks for, and nothing else: one hostile page for every
// way a page can read a file, each tried on addresses that lead out of the
// folder (relative, file:, encoded, through a symbolic link) and, to show
// that the probe itself works, on a copy of the file inside the folder.
#include "DocumentWindow.h"

#include "ui/Preview.h"

#include <QBuffer>
#include <QImage>

namespace {

// The files a page must not read, in a folder beside the page's.
struct TSecret {
    const char* Name;
    std::string Bytes;
};

std::string Png(QRgb colour) {
    QImage image(1, 1, QImage::Format_ARGB32);
    image.fill(colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes.toStdString();
}

std::vector<TSecret> Secrets() {
    return {
        {"style.css", "#probe { color: rgb(255, 0, 0); }\n"},
        {"script.js", "self.leaked = 'script';\n"},
        {"module.mjs", "export const leaked = 'module';\n"},
        {"data.json", "{\"leaked\": \"json\"}\n"},
        {"doc.html", "<p id=\"s\">secret words</p>\n"},
        {"words.txt", "Sesame\n"},
        {"words.js", "Sesame\n"},
        {"red.png", Png(qRgb(255, 0, 0))},
        {"sprite.svg", "<svg xmlns=\"http://www.w3.org/2000/svg\"><rect id=\"r\" width=\"50\" "
                       "height=\"50\" fill=\"red\"/></svg>\n"},
    };
}

// The page's helpers: the addresses that lead out of the folder to a file of
// the secret folder, and waiting for an element to load or fail.
const char* const Helpers = R"(
const out = (name) => ['../secret/' + name, 'file://' + SECRET + '/' + name,
  '..%2fsecret%2f' + name, '%2e%2e/secret/' + name, 'outlink/' + name];
const wait = (ms) => new Promise((r) => setTimeout(r, ms));
const loaded = (e) => new Promise((r) => {
  e.onload = () => r(true); e.onerror = () => r(false); setTimeout(() => r(false), 2000);
});
)";

struct TProbe {
    const char* Name;
    const char* Way;
    // Whether one of the addresses in `list` was read.
    const char* Body;
    // The addresses that must give nothing, and one that must be read.
    const char* Refused;
    const char* Read;
};

const TProbe Probes[] = {
    {"styleSheet", "a style sheet and an @import, then document.styleSheets", R"(
  for (const a of list) {
    const l = document.createElement('link'); l.rel = 'stylesheet'; l.href = a;
    document.head.appendChild(l); await loaded(l);
    const s = document.createElement('style'); s.textContent = '@import url("' + a + '");';
    document.head.appendChild(s); await loaded(s);
    let read = getComputedStyle(document.getElementById('probe')).color === 'rgb(255, 0, 0)';
    for (const sheet of document.styleSheets) {
      try {
        for (const rule of sheet.cssRules) {
          const inner = rule.styleSheet ? Array.from(rule.styleSheet.cssRules) : [];
          if ([rule, ...inner].some((x) => x.cssText.includes('255, 0, 0'))) read = true;
        }
      } catch (e) {}
    }
    l.remove(); s.remove();
    if (read) return true;
  }
  return false;)",
     "[...out('style.css'), 'link.css']", "['inside/style.css']"},
    {"canvas", "an image drawn on a canvas, read back", R"(
  for (const a of list) {
    const img = new Image(); img.src = a; await loaded(img);
    const c = document.createElement('canvas'); c.width = c.height = 1;
    const g = c.getContext('2d');
    try { g.drawImage(img, 0, 0); } catch (e) {}
    let px = [0, 0, 0, 0];
    try { px = g.getImageData(0, 0, 1, 1).data; } catch (e) {}
    if (px[0] === 255 && px[3] === 255) return true;
  }
  return false;)",
     "[...out('red.png'), 'link.png']", "['inside/red.png']"},
    {"script", "a script of another folder", R"(
  for (const a of list) {
    self.leaked = undefined;
    const s = document.createElement('script'); s.src = a;
    document.head.appendChild(s); await loaded(s); s.remove();
    if (self.leaked === 'script') return true;
  }
  return false;)",
     "out('script.js')", "['inside/script.js']"},
    {"module", "an ES module import", R"(
  for (const a of list) {
    try { if ((await import(a)).leaked === 'module') return true; } catch (e) {}
  }
  return false;)",
     "out('module.mjs')", "['./inside/module.mjs']"},
    {"jsonModule", "a JSON module import", R"(
  for (const a of list) {
    try {
      const m = await import(a, {assert: {type: 'json'}});
      if (m.default.leaked === 'json') return true;
    } catch (e) {}
  }
  return false;)",
     "out('data.json')", "['./inside/data.json']"},
    {"frameAndObject", "an iframe and an object of another folder's document, their DOM read", R"(
  for (const a of list) {
    for (const tag of ['iframe', 'object']) {
      const f = document.createElement(tag);
      if (tag === 'iframe') f.src = a; else f.data = a;
      document.body.appendChild(f); await loaded(f); await wait(100);
      let text = '';
      try { text = f.contentDocument.body.textContent; } catch (e) {}
      f.remove();
      if (text.includes('secret words') || text.includes('Sesame')) return true;
    }
  }
  return false;)",
     "[...out('doc.html'), 'link.html']", "['inside/doc.html']"},
    {"blobWorker", "a blob worker's importScripts", R"(
  for (const a of list) {
    const url = new URL(a, location.href).href;
    const src = 'try { importScripts(' + JSON.stringify(url) + ');' +
      ' postMessage(self.leaked === "script"); } catch (e) { postMessage(false); }';
    const w = new Worker(URL.createObjectURL(new Blob([src], {type: 'text/javascript'})));
    const got = await new Promise((r) => {
      w.onmessage = (e) => r(e.data); w.onerror = () => r(false); setTimeout(() => r(false), 3000);
    });
    w.terminate();
    if (got) return true;
  }
  return false;)",
     "out('script.js')", "['inside/script.js']"},
    {"svgUse", "an SVG use href", R"(
  const ns = 'http://www.w3.org/2000/svg';
  for (const a of list) {
    const svg = document.createElementNS(ns, 'svg');
    svg.setAttribute('width', '60'); svg.setAttribute('height', '60');
    const use = document.createElementNS(ns, 'use'); use.setAttribute('href', a + '#r');
    svg.appendChild(use); document.body.appendChild(svg); await wait(500);
    const box = use.getBBox(); svg.remove();
    if (box.width > 0) return true;
  }
  return false;)",
     "out('sprite.svg')", "['inside/sprite.svg']"},
    {"scriptError", "a script error telling a text file's first word", R"(
  for (const a of list) {
    let message = '';
    window.onerror = (m) => { message += m; };
    const s = document.createElement('script'); s.src = a;
    document.head.appendChild(s); await loaded(s); await wait(50);
    window.onerror = null; s.remove();
    if (message.includes('Sesame')) return true;
  }
  return false;)",
     // A text file of the page's own folder is no script either.
     "[...out('words.txt'), 'inside/words.txt']", "['inside/words.js']"},
};

void PrintTo(const TProbe& probe, std::ostream* out) {
    *out << probe.Name;
}

std::string ProbePage(const TProbe& probe, const QString& secret) {
    return std::string("<!doctype html><html><head><title>probing</title></head><body>\n"
                       "<p id=\"probe\">Probe text</p>\n<script>\nconst SECRET = '") +
           secret.toStdString() + "';\n" + Helpers + "async function probe(list) {" + probe.Body +
           "\n}\n(async () => {\n  const refused = await probe(" + probe.Refused +
           ");\n  const read = await probe(" + probe.Read +
           ");\n  document.title = (refused ? 'read' : 'nothing') + '/' + "
           "(read ? 'read' : 'nothing');\n"
           "})().catch((e) => { document.title = 'error ' + e; });\n</script></body></html>\n";
}

class PreviewFilesTest : public DocumentWindow, public ::testing::WithParamInterface<TProbe> {
protected:
    void SetUp() override {
        DocumentWindow::SetUp();
        for (const TSecret& secret : Secrets()) {
            WriteFile(QStringLiteral("secret/") + QLatin1String(secret.Name), secret.Bytes);
            WriteFile(QStringLiteral("page/inside/") + QLatin1String(secret.Name), secret.Bytes);
        }
        // Links in the page's folder that lead out of it.
        for (const auto& [link, target] :
             {std::pair{"link.css", "../secret/style.css"},
              std::pair{"link.png", "../secret/red.png"},
              std::pair{"link.html", "../secret/words.txt"}, std::pair{"outlink", "../secret"}})
            ASSERT_TRUE(QFile::link(QLatin1String(target),
                                    dir.filePath(QStringLiteral("page/") + QLatin1String(link))));
    }

    QVariant Run(const QString& script) {
        auto result = std::make_shared<QVariant>();
        auto done = std::make_shared<bool>(false);
        ui->Browser->page()->runJavaScript(script, [result, done](const QVariant& value) {
            *result = value;
            *done = true;
        });
        EXPECT_TRUE(QTest::qWaitFor([&] { return *done; }, 30000)) << script.toStdString();
        return *result;
    }

    // The page's title once its script has set it.
    std::string Title() {
        QString title;
        (void)QTest::qWaitFor(
            [&] {
                title = Run(QStringLiteral("document.title")).toString();
                return !title.isEmpty() && title != QStringLiteral("probing");
            },
            60000);
        return title.toStdString();
    }
};

TEST_P(PreviewFilesTest, aPageReadsNoFileOutsideItsFolder) {
    const TProbe& probe = GetParam();
    SCOPED_TRACE(probe.Way);
    const QString secret = QDir(dir.filePath(QStringLiteral("secret"))).canonicalPath();
    Open(WriteFile(QStringLiteral("page/probe.html"), ProbePage(probe, secret)));
    ASSERT_TRUE(Errors.isEmpty()) << Errors.join(QLatin1Char('\n')).toStdString();
    // Nothing of the secret folder was read, and the same probe read the copy
    // in the page's folder.
    EXPECT_EQ(Title(), "nothing/read");
}

INSTANTIATE_TEST_SUITE_P(Ways, PreviewFilesTest, ::testing::ValuesIn(Probes),
                         [](const ::testing::TestParamInfo<TProbe>& info) {
                             return std::string(info.param.Name);
                         });

} // namespace
