// The quiz master's remote: enter with the remote's code (shown only on the
// console), then the console's own buttons: the verdict when one is asked,
// the start and "Время!" where the format has them. Speaks the protocol of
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

  const TEXTS = {
    ru: {
      title: 'buzzpanel — пульт ведущего', heading: 'Пульт ведущего', codeLabel: 'Код пульта',
      enter: 'Войти', connecting: 'подключение…', connected: 'связь есть',
      reconnecting: 'нет связи, переподключение…', start: 'Старт', question: 'Вопрос',
      time: 'Время!', answering: 'Отвечает: ',
    },
    en: {
      title: 'buzzpanel — quiz master\'s remote', heading: 'Quiz master\'s remote',
      codeLabel: 'Remote code', enter: 'Enter', connecting: 'connecting…', connected: 'connected',
      reconnecting: 'no connection, reconnecting…', start: 'Start', question: 'Question',
      time: 'Time!', answering: 'Answering: ',
    },
  };
  let T = TEXTS[store.getItem(KEY + 'lang')] || TEXTS.ru;
  let startWord = 'question';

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
    $('start').textContent = T[startWord] || T.question;
  }

  function send(msg) {
    if (ws && ws.readyState === WebSocket.OPEN) ws.send(JSON.stringify(msg));
  }

  function setConn(on, text) {
    const c = $('conn');
    c.textContent = text;
    c.className = 'conn ' + (on ? 'on' : 'off');
  }

  function showEnter() {
    hosting = false;
    $('desk').hidden = true;
    $('enterForm').hidden = false;
  }

  function showDesk(m) {
    $('enterForm').hidden = true;
    $('desk').hidden = false;
    $('status').textContent = m.text;
    $('clock').textContent = m.clock >= 0 ? String(m.clock) : '';
    // The status line often says it already ("Отвечает: ...").
    const answering = m.answering ? T.answering + m.answering : '';
    $('answering').textContent = answering === m.text ? '' : answering;
    startWord = m.start || 'question';
    $('start').textContent = T[startWord] || T.question;
    $('time').hidden = !m.callTime;
    const v = m.verdict;
    $('verdict').hidden = !v;
    if (v) {
      if (v.n !== verdictNo) $('note').textContent = '';
      verdictNo = v.n;
      $('verdictCaption').textContent = v.caption;
      $('verdictText').textContent = v.text;
      // A choice the box does not offer comes as "".
      ['yes', 'no', 'cancel'].forEach((id, i) => {
        $(id).textContent = v.choices[i];
        $(id).hidden = !v.choices[i];
      });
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
        $('enterError').textContent = m.text.charAt(0).toUpperCase() + m.text.slice(1);
        break;
    }
  }

  function connect() {
    setConn(false, T.connecting);
    ws = new WebSocket((location.protocol === 'https:' ? 'wss://' : 'ws://') + location.host + '/ws');
    ws.onopen = () => {
      retryMs = 500;
      setConn(true, T.connected);
    };
    ws.onmessage = onMessage;
    ws.onclose = () => {
      ws = null;
      hosting = false;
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
    $(id).addEventListener('click', () => send({ type: 'verdict', n: verdictNo, choice: choice }));
  }
  $('start').addEventListener('click', () => send({ type: 'start' }));
  $('time').addEventListener('click', () => send({ type: 'time' }));

  setLanguage(store.getItem(KEY + 'lang'));
  connect();
})();
