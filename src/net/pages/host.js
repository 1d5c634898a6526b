// The quiz master's remote: enter with the remote's code (shown only on the
// console), then the console's own buttons and boxes: the verdict when one is
// asked, the false-start box with its OK, the start, "Время!" where the
// format has it, and "Сбросить". A button the console cannot use now is
// disabled, as the server says ("commands"); whatever it refuses anyway comes
// back with its reason, shown under the boxes. Speaks the protocol of
// doc/lan-protocol.md. The code is kept in this tab only, never in the URL.
'use strict';
(function () {
  const $ = (id) => document.getElementById(id);
  const store = window.sessionStorage;
  const KEY = 'buzzpanel.host.';
  let ws = null;
  let retryMs = 500;
  let hosting = false;
  let verdictNo = 0;
  let falseStartNo = 0;

  const TEXTS = {
    ru: {
      title: 'buzzpanel — пульт ведущего', heading: 'Пульт ведущего', codeLabel: 'Код пульта',
      enter: 'Войти', connecting: 'подключение…', connected: 'связь есть',
      reconnecting: 'нет связи, переподключение…', question: 'Вопрос',
      time: 'Время!', reset: 'Сбросить', answering: 'Отвечает: ',
    },
    en: {
      title: 'buzzpanel — quiz master\'s remote', heading: 'Quiz master\'s remote',
      codeLabel: 'Remote code', enter: 'Enter', connecting: 'connecting…', connected: 'connected',
      reconnecting: 'no connection, reconnecting…', question: 'Question',
      time: 'Time!', reset: 'Reset', answering: 'Answering: ',
    },
  };
  let T = TEXTS[store.getItem(KEY + 'lang')] || TEXTS.ru;
  // The start button's words as the console shows them (the format's own);
  // none yet: the page's template word.
  let startWord = '';

  function setLanguage(lang) {
    const known = TEXTS[lang] ? lang : 'ru';
    store.setItem(KEY + 'lang', known);
    T = TEXTS[known];
    document.documentElement.lang = known;
    document.title = T.title;
    $('heading').textContent = T.heading;
    $('codeLabel').textContent = T.codeLabel;
    $('enter').textContent = T.enter;
    $('time').textContent = T.time;
    $('reset').textContent = T.reset;
    $('start').textContent = startWord || T.question;
  }

  function send(msg) {
    if (ws && ws.readyState === WebSocket.OPEN) ws.send(JSON.stringify(msg));
  }

  // A button of the desk: what the note said belongs to the last press.
  function command(msg) {
    $('note').textContent = '';
    send(msg);
  }

  function setConn(on, text) {
    const c = $('conn');
    c.textContent = text;
    c.className = 'conn ' + (on ? 'on' : 'off');
  }

  function capitalized(text) {
    return text.charAt(0).toUpperCase() + text.slice(1);
  }

  function showEnter() {
    hosting = false;
    $('desk').hidden = true;
    $('enterForm').hidden = false;
  }

  // Off the line: nothing is pressed while the desk is not known.
  function disableAll() {
    for (const id of ['start', 'time', 'reset', 'yes', 'no', 'cancel', 'dismiss']) {
      $(id).disabled = true;
    }
  }

  function showDesk(m) {
    $('enterForm').hidden = true;
    $('desk').hidden = false;
    // What was said about the last box is old news once another one opens.
    const v = m.verdict;
    const f = m.falseStart;
    if ((v && v.n !== verdictNo) || (f && f.n !== falseStartNo)) $('note').textContent = '';
    $('status').textContent = m.text;
    $('clock').textContent = m.clock >= 0 ? String(m.clock) : '';
    $('clock').hidden = m.clock < 0;
    // The status line often says it already ("Отвечает: ..."); in a false
    // start it names the team itself ("Фальстарт: ...").
    const answering = m.answering && m.phase === 'answering' ? T.answering + m.answering : '';
    $('answering').textContent = answering === m.text ? '' : answering;
    startWord = m.start || '';
    $('start').textContent = startWord || T.question;
    $('time').hidden = !m.callTime;
    const can = new Set(m.commands || []);
    $('start').disabled = !can.has('start');
    $('time').disabled = !can.has('time');
    $('reset').disabled = !can.has('reset');
    $('verdict').hidden = !v;
    if (v) {
      verdictNo = v.n;
      $('verdictCaption').textContent = v.caption;
      $('verdictText').textContent = v.text;
      // A choice the box does not offer comes as "".
      ['yes', 'no', 'cancel'].forEach((id, i) => {
        $(id).textContent = v.choices[i];
        $(id).hidden = !v.choices[i];
        $(id).disabled = !can.has('verdict');
      });
    }
    $('falseStart').hidden = !f;
    if (f) {
      falseStartNo = f.n;
      $('falseStartCaption').textContent = f.caption;
      $('falseStartText').textContent = f.text;
      $('dismiss').textContent = f.button;
      $('dismiss').disabled = !can.has('dismiss');
    }
  }

  function onMessage(ev) {
    let m;
    try { m = JSON.parse(ev.data); } catch (e) { return; }
    switch (m.type) {
      case 'hello':
        setLanguage(m.lang);
        if (ws && ws.readyState === WebSocket.OPEN) setConn(true, T.connected);
        $('game').textContent = m.game;
        if (store.getItem(KEY + 'code')) send({ type: 'host', code: store.getItem(KEY + 'code') });
        else showEnter();
        break;
      case 'hosting':
        hosting = true;
        $('enterError').textContent = '';
        break;
      case 'desk':
        if (hosting) showDesk(m);
        break;
      case 'late':
        $('note').textContent = m.text;
        break;
      case 'error':
        if (m.code === 'bad-code' || m.code === 'too-many-attempts') {
          store.removeItem(KEY + 'code');
          showEnter();
        }
        if (hosting) $('note').textContent = capitalized(m.text);
        else $('enterError').textContent = capitalized(m.text);
        break;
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
    setConn(false, T.connecting);
    ws = new WebSocket(socketUrl());
    ws.onopen = () => {
      retryMs = 500;
      setConn(true, T.connected);
    };
    ws.onmessage = onMessage;
    ws.onclose = () => {
      ws = null;
      hosting = false;
      disableAll();
      setConn(false, T.reconnecting);
      setTimeout(connect, retryMs);
      retryMs = Math.min(retryMs * 2, 5000);
    };
  }

  $('enterForm').addEventListener('submit', (ev) => {
    ev.preventDefault();
    const code = $('code').value.trim();
    store.setItem(KEY + 'code', code);
    $('enterError').textContent = '';
    send({ type: 'host', code: code });
  });
  for (const [id, choice] of [['yes', 'yes'], ['no', 'no'], ['cancel', 'cancel']]) {
    $(id).addEventListener('click', () => command({ type: 'verdict', n: verdictNo, choice: choice }));
  }
  $('dismiss').addEventListener('click', () => command({ type: 'dismiss', n: falseStartNo }));
  $('start').addEventListener('click', () => command({ type: 'start' }));
  $('time').addEventListener('click', () => command({ type: 'time' }));
  $('reset').addEventListener('click', () => command({ type: 'reset' }));

  setLanguage(store.getItem(KEY + 'lang'));
  disableAll();
  connect();
})();
