// Runs in the preview's own script world, apart from the page's scripts: it
// finds each listed text of the document in the page the view shows, lights
// up the chosen one, changes a text in place after an accept, and tells the
// window which text a click chose, through the web channel only this world
// reaches. It changes only what the view shows.
(function (items) {
  'use strict';
  let preview = null;
  if (window.qt && qt.webChannelTransport)
    new QWebChannel(qt.webChannelTransport, (channel) => { preview = channel.objects.preview; });
  const TEXT = 0, IMAGE = 1, SENTENCE = 3;
  const decoder = document.createElement('textarea');
  const decode = (s) => s.replace(/&(#x[0-9a-f]+|#[0-9]+|[a-z][a-z0-9]*);/gi, (m) => {
    decoder.innerHTML = m;
    return decoder.value;
  });
  const flat = (s) => s.replace(/[\s\u00a0]+/g, ' ').trim();
  // A sentence's words without its tags; compared without blanks, which
  // the inline elements may hold or leave out at their edges.
  const words = (s) => decode(s.replace(/<\/?[a-z]+[1-9][0-9]*\/?>/gi, ''));
  const bare = (s) => s.replace(/[\s\u00a0]+/g, '');
  const hidden = new Set(['SCRIPT', 'STYLE', 'NOSCRIPT', 'TEMPLATE', 'TITLE', 'HEAD']);

  // The page's text nodes in document order, those no reader sees left out.
  const nodes = [];
  const walker = document.createTreeWalker(document.documentElement, NodeFilter.SHOW_TEXT, {
    acceptNode(node) {
      for (let p = node.parentNode; p; p = p.parentNode)
        if (hidden.has(p.nodeName)) return NodeFilter.FILTER_REJECT;
      return flat(node.data) ? NodeFilter.FILTER_ACCEPT : NodeFilter.FILTER_REJECT;
    },
  });
  for (let n = walker.nextNode(); n; n = walker.nextNode()) nodes.push(n);
  const images = Array.from(document.querySelectorAll('[alt]'));

  // Item k's node: texts are met in the order the page holds them; a text
  // is looked for a short way ahead, so one the view does not show (in the
  // head, inside a script) loses nothing after it.
  const found = new Array(items.length).fill(null);
  const itemOf = new Map();
  let next = 0, nextImage = 0;
  for (let k = 0; k < items.length; ++k) {
    const [kind, text] = items[k];
    if (kind === IMAGE) {
      const want = flat(decode(text));
      for (let i = nextImage; i < Math.min(images.length, nextImage + 20); ++i) {
        if (flat(images[i].getAttribute('alt')) === want) {
          found[k] = images[i];
          itemOf.set(images[i], k);
          nextImage = i + 1;
          break;
        }
      }
      continue;
    }
    if (kind === SENTENCE) {
      // The sentence's text nodes: one that holds all its words, or a run
      // of nodes that together are its words.
      const want = bare(words(text));
      if (!want) continue;
      for (let i = next; i < Math.min(nodes.length, next + 40); ++i) {
        let run = bare(nodes[i].data);
        if (!run || (!run.includes(want) && !want.startsWith(run))) continue;
        let j = i;
        while (run.length < want.length && j + 1 < nodes.length &&
               want.startsWith(run + bare(nodes[j + 1].data)))
          run += bare(nodes[++j].data);
        if (!run.includes(want)) continue;
        const sentence = {nodes: nodes.slice(i, j + 1)};
        found[k] = sentence;
        for (const n of sentence.nodes)
          if (!itemOf.has(n)) itemOf.set(n, k);
        next = j + 1;
        break;
      }
      continue;
    }
    if (kind !== TEXT) continue;
    const want = flat(decode(text));
    if (!want) continue;
    for (let i = next; i < Math.min(nodes.length, next + 40); ++i) {
      if (flat(nodes[i].data).includes(want)) {
        found[k] = nodes[i];
        if (!itemOf.has(nodes[i])) itemOf.set(nodes[i], k);
        // Lines of a pre block share their node: the next may be in it too.
        next = flat(nodes[i].data) === want ? i + 1 : i;
        break;
      }
    }
  }

  const mark = document.createElement('div');
  mark.setAttribute('data-ravelto-mark', '');
  mark.style.cssText = 'position:absolute;pointer-events:none;z-index:2147483647;' +
    'outline:3px dashed #ff00c8;outline-offset:1px;background:rgba(255,0,200,0.18);' +
    'display:none;margin:0;padding:0;border:0';

  function rectOf(target) {
    if (target.nodes) {
      const range = document.createRange();
      const last = target.nodes[target.nodes.length - 1];
      range.setStart(target.nodes[0], 0);
      range.setEnd(last, last.length);
      return range.getBoundingClientRect();
    }
    if (target.nodeType === Node.TEXT_NODE) {
      const range = document.createRange();
      range.selectNodeContents(target);
      return range.getBoundingClientRect();
    }
    return target.getBoundingClientRect();
  }

  // The mark stands over the lit text; it follows it when the page's layout
  // changes (its style sheets and pictures arriving, the view resized).
  let lit = null;
  function place() {
    if (!lit) return;
    const r = rectOf(lit);
    mark.style.left = (r.left + window.scrollX) + 'px';
    mark.style.top = (r.top + window.scrollY) + 'px';
    mark.style.width = r.width + 'px';
    mark.style.height = r.height + 'px';
  }
  window.addEventListener('resize', place);
  window.addEventListener('load', place);
  if (window.ResizeObserver) new ResizeObserver(place).observe(document.documentElement);

  window.__ravelto = {
    found: found,
    // Lights item k up and scrolls it into view; false when it is not shown.
    mark(k) {
      lit = found[k] || null;
      if (!lit) {
        mark.style.display = 'none';
        return false;
      }
      if (!mark.parentNode) document.body.appendChild(mark);
      const r = rectOf(lit);
      if (r.top < 0 || r.bottom > window.innerHeight || r.left < 0 || r.right > window.innerWidth)
        window.scrollBy(r.left < 0 || r.right > window.innerWidth ? r.left - 20 : 0,
                        r.top - window.innerHeight / 3);
      place();
      mark.style.display = 'block';
      return true;
    },
    // Item k's text as the view shows it; false when it cannot be changed in
    // place (not found, or sharing its node with other texts).
    setText(k, text) {
      // A sentence's words and tags are shown afresh.
      if (items[k][0] === SENTENCE) return false;
      const target = found[k];
      if (!target) return items[k][0] !== TEXT && items[k][0] !== IMAGE;
      if (target.nodeType !== Node.TEXT_NODE) {
        target.setAttribute('alt', text);
        return true;
      }
      if (found.filter((t) => t === target).length > 1) return false;
      const lead = target.data.match(/^[\s\u00a0]*/)[0];
      const trail = target.data.match(/[\s\u00a0]*$/)[0];
      target.data = lead + decode(text) + trail;
      return true;
    },
  };

  // The user's press on a list lets its choices open.
  const opening = (event) => {
    if (event.isTrusted && event.target instanceof HTMLSelectElement && preview)
      preview.opensList();
  };
  window.addEventListener('mousedown', opening, true);
  window.addEventListener('keydown', opening, true);

  // A click of the user's on a listed text (or image) chooses its row; the
  // page's own handlers and links do not see it. A click the page's script
  // makes up chooses nothing.
  document.addEventListener('click', (event) => {
    if (!event.isTrusted) return;
    let k = itemOf.get(event.target);
    if (k === undefined) {
      const range = document.caretRangeFromPoint(event.clientX, event.clientY);
      if (range) k = itemOf.get(range.startContainer);
    }
    if (k === undefined) return;
    event.preventDefault();
    event.stopImmediatePropagation();
    if (preview) preview.choose(k);
  }, true);
  return found.filter((t) => t).length;
})
