// The hall's board: read-only, it draws every "hall" frame the console sends
// and tells the console which frame it drew, so the console knows the lag.
// "Итоги" (the button, or the key R or F4) shows the results from
// /results.json instead, read again after each frame while they are shown.
'use strict';
(function () {
  const $ = (id) => document.getElementById(id);
  let ws = null;
  let retryMs = 500;
  // The board's own words in the console's languages; "hello" says which.
  const TEXTS = {
    ru: { title: 'buzzpanel — табло', offline: 'нет связи', stake: 'Ставка: ',
          results: 'Итоги', game: 'Игра' },
    en: { title: 'buzzpanel — board', offline: 'no connection', stake: 'Stake: ',
          results: 'Results', game: 'Game' },
  };
  // The answer line's first word.
  const ANSWER = {
    ru: 'Ответ: ',
    en: 'Answer: ',
  };
  let T = TEXTS[window.localStorage.getItem('buzzpanel.lang')] || TEXTS.ru;
  let A = ANSWER[window.localStorage.getItem('buzzpanel.lang')] || ANSWER.ru;

  function setLanguage(lang) {
    const known = TEXTS[lang] ? lang : 'ru';
    window.localStorage.setItem('buzzpanel.lang', known);
    T = TEXTS[known];
    A = ANSWER[known];
    document.documentElement.lang = known;
    document.title = T.title;
    document.querySelector('#results-view .status').textContent = T.results;
    $('toggle').textContent = showing ? T.game : T.results;
  }

  // The results: the console's own table, already in its words.
  let showing = false;
  let fetching = false;
  let again = false;
  function drawResults(r) {
    const t = r.screen || { columns: [], rows: [], nameColumn: 1 };
    const head = $('results').tHead;
    head.replaceChildren();
    const htr = document.createElement('tr');
    t.columns.forEach((c, i) => {
      const th = document.createElement('th');
      th.textContent = c;
      if (i === t.nameColumn) th.className = 'name';
      htr.append(th);
    });
    head.append(htr);
    const body = $('results').tBodies[0];
    body.replaceChildren();
    for (const row of t.rows) {
      const tr = document.createElement('tr');
      // The first place, shared or not.
      if (row[0] === t.rows[0][0]) tr.className = 'lead';
      row.forEach((v, i) => tr.append(cell(v, i === t.nameColumn ? 'name' : '')));
      body.append(tr);
    }
  }
  function fetchResults() {
    if (!showing) return;
    if (fetching) { again = true; return; }
    fetching = true;
    fetch('/results.json', { cache: 'no-store' })
      .then((resp) => (resp.ok ? resp.json() : null))
      .then((r) => { if (r && showing) drawResults(r); })
      .catch(() => {})
      .finally(() => {
        fetching = false;
        if (again) { again = false; fetchResults(); }
      });
  }
  function showResults(on) {
    showing = on;
    $('game-view').hidden = on;
    $('results-view').hidden = !on;
    $('toggle').textContent = on ? T.game : T.results;
    if (on) fetchResults();
  }
  document.addEventListener('keydown', (ev) => {
    if (ev.key === 'r' || ev.key === 'R' || ev.key === 'к' || ev.key === 'К' || ev.key === 'F4') {
      ev.preventDefault();
      showResults(!showing);
    }
  });

  function setConn(on) {
    const c = $('conn');
    c.textContent = on ? '' : T.offline;
    c.className = 'conn ' + (on ? 'on' : 'off');
  }

  function cell(text, cls) {
    const td = document.createElement('td');
    td.textContent = text;
    if (cls) td.className = cls;
    return td;
  }

  // The question's pictures from the console (/pack/media/...): the same
  // paths keep their elements, so a redraw does not fetch them again.
  function drawPictures(paths) {
    const box = $('pack-pictures');
    const shown = Array.from(box.children, (img) => img.getAttribute('src'));
    if (shown.length === paths.length && shown.every((s, i) => s === paths[i])) {
      fitPictures();
      return;
    }
    box.replaceChildren();
    for (const path of paths) {
      const img = document.createElement('img');
      img.alt = '';
      img.src = path;
      // One the console no longer serves leaves no broken mark.
      img.onerror = () => { img.hidden = true; };
      img.onload = fitPictures;
      box.append(img);
    }
    fitPictures();
  }

  // Each picture as tall as the window has room for below its top, so the
  // whole picture is seen however large the package made it.
  function fitPictures() {
    for (const img of $('pack-pictures').children) {
      const room = window.innerHeight - img.getBoundingClientRect().top - 8;
      img.style.maxHeight = Math.max(64, Math.floor(room)) + 'px';
    }
  }
  window.addEventListener('resize', fitPictures);

  // The question pack: the grid between questions, else the question, its
  // answer only once the quiz master shows it.
  function drawPack(p) {
    const on = p && p.kind !== 'none' &&
      (p.kind === 'grid' || (p.question && (p.question.shown || p.question.answerShown)));
    $('pack').hidden = !on;
    if (!on) return false;
    const q = p.question;
    const grid = p.kind === 'grid' && p.showGrid;
    $('pack-title').textContent = grid ? p.round : '';
    const body = $('grid').tBodies[0];
    body.replaceChildren();
    $('grid').hidden = !grid;
    if (grid) {
      for (const t of p.themes) {
        const tr = document.createElement('tr');
        tr.append(cell(t.name, 'theme'));
        for (const c of t.cells) tr.append(cell(String(c.price), c.played ? 'played' : ''));
        body.append(tr);
      }
    }
    const question = !grid && q;
    $('pack-head').textContent = question ? q.head + (q.mark ? ' — ' + q.mark : '') : '';
    $('pack-text').textContent = question && q.shown ? q.text || '' : '';
    drawPictures(question && q.shown ? q.media || [] : []);
    $('pack-notice').textContent = question && q.shown ? (q.notices || []).join('\n') : '';
    let answer = '';
    if (question && q.answerShown) {
      answer = A + (q.answers || []).join('; ');
      if (q.comment) answer += '\n' + q.comment;
    }
    $('pack-answer').textContent = answer;
    return true;
  }

  function draw(h) {
    $('game').textContent = h.game;
    $('stake').textContent = h.stake ? T.stake + h.stake + (h.doubled ? ' ×2' : '') : '';
    $('status').textContent = h.status;
    const clock = $('clock');
    clock.textContent = h.clock >= 0 ? String(h.clock) : '';
    clock.style.color = h.clockColour;
    // A blank clock keeps its place but shows no empty box.
    clock.style.visibility = h.clock >= 0 ? 'visible' : 'hidden';
    const body = $('teams').tBodies[0];
    body.replaceChildren();
    for (const t of h.teams) {
      const tr = document.createElement('tr');
      if (t.greyed) tr.className = 'greyed';
      if (t.answering) tr.className = 'answering';
      tr.append(cell(t.name));
      if (h.money) tr.append(cell(String(t.money), 'num'));
      tr.append(cell(String(t.score), 'num'));
      body.append(tr);
    }
    // While the pack fills the board, the press order gives way to it.
    const pack = drawPack(h.pack);
    const order = $('presses');
    order.hidden = pack && h.presses.length === 0;
    order.replaceChildren();
    for (const p of h.presses) {
      const li = document.createElement('li');
      if (p.judged) li.className = 'judged';
      li.append(p.name);
      if (p.mark) {
        const mark = document.createElement('span');
        mark.className = 'mark';
        mark.textContent = p.mark;
        li.append(mark);
      }
      if (p.gap) {
        const gap = document.createElement('span');
        gap.className = 'gap';
        gap.textContent = p.gap;
        li.append(gap);
      }
      if (p.tie) {
        const tie = document.createElement('span');
        tie.className = 'tie';
        tie.textContent = p.tie;
        li.append(tie);
      }
      order.append(li);
    }
  }

  // The socket beside the page. On the relay the page's address names the
  // game's room (?room=...), and the socket's names it too.
  function socketUrl() {
    const room = new URLSearchParams(location.search).get('room');
    return (location.protocol === 'https:' ? 'wss://' : 'ws://') + location.host + '/ws' +
      (room ? '?room=' + encodeURIComponent(room) : '');
  }

  function connect() {
    ws = new WebSocket(socketUrl());
    ws.onopen = () => {
      retryMs = 500;
      setConn(true);
      ws.send(JSON.stringify({ type: 'board' }));
    };
    ws.onmessage = (ev) => {
      let m;
      try { m = JSON.parse(ev.data); } catch (e) { return; }
      if (m.type === 'hello') setLanguage(m.lang);
      if (m.type !== 'hall') return;
      draw(m);
      fetchResults();
      ws.send(JSON.stringify({ type: 'seen', n: m.n }));
    };
    ws.onclose = () => {
      setConn(false);
      setTimeout(connect, retryMs);
      retryMs = Math.min(retryMs * 2, 5000);
    };
  }
  $('toggle').addEventListener('click', () => showResults(!showing));
  setLanguage(window.localStorage.getItem('buzzpanel.lang'));
  connect();
})();
