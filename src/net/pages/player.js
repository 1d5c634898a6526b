// The player's page: join with the game's code and a team, then one big
// button. Speaks the protocol of doc/lan-protocol.md; the console does all
// the clock arithmetic, the page only sends its own performance.now().
'use strict';
(function () {
  const $ = (id) => document.getElementById(id);
  // Per tab, kept across reloads: two tabs are two players.
  const store = window.sessionStorage;
  const KEY = 'buzzpanel.';
  let ws = null;
  let retryMs = 500;
  let lastHeard = 0;
  let joined = false;
  let who = 'team';
  let seq = Number(store.getItem(KEY + 'seq') || 0);
  let unacked = [];  // presses sent but not yet taken: sent again after a reconnect
  let wakeLock = null;
  let lastTeams = [];
  let replaced = false;

  // The page's own words in the console's languages; "hello" says which.
  // Until it does, the language of the last game this tab played.
  const TEXTS = {
    ru: {
      title: 'buzzpanel — кнопка', codeLabel: 'Код игры', enter: 'Войти', buzz: 'Жми!',
      leave: 'Сменить команду', participant: 'Участник', team: 'Команда',
      noTeams: 'Ведущий ещё не зарегистрировал ни одной команды',
      chooseParticipant: 'Выберите участника', chooseTeam: 'Выберите команду',
      connecting: 'подключение…', connected: 'связь есть',
      reconnecting: 'нет связи, переподключение…', ms: 'мс',
      first: 'Первые! Вы отвечаете', tieWon: 'Одновременно — жребий выбрал вас',
      tieLost: 'Одновременно — жребий выбрал: ', late: 'Позже на +', lateAnswers: ', отвечает: ',
      locked: 'Не засчитано: второе нажатие быстрее 400 мс', falseStart: 'Фальстарт!',
      greyed: 'Сейчас вы не можете отвечать', idle: 'Вопрос ещё не начат',
      busy: 'Ведущий уже принимает ответ', notCounted: 'Не засчитано',
      rate: 'Слишком часто: нажатие не засчитано', reset: 'Вопрос сброшен: нажатие не засчитано',
    },
    en: {
      title: 'buzzpanel — button', codeLabel: 'Game code', enter: 'Enter', buzz: 'Buzz!',
      leave: 'Change team', participant: 'Player', team: 'Team',
      noTeams: 'The quiz master has not registered any team yet',
      chooseParticipant: 'Choose a player', chooseTeam: 'Choose a team',
      connecting: 'connecting…', connected: 'connected',
      reconnecting: 'no connection, reconnecting…', ms: 'ms',
      first: 'First! You answer', tieWon: 'Simultaneous — the draw chose you',
      tieLost: 'Simultaneous — the draw chose: ', late: 'Later by +', lateAnswers: ', answering: ',
      locked: 'Not counted: second press within 400 ms', falseStart: 'False start!',
      greyed: 'You may not answer now', idle: 'The question has not started',
      busy: 'The quiz master is already taking an answer', notCounted: 'Not counted',
      rate: 'Too often: press not counted', reset: 'Question reset: press not counted',
    },
  };
  let T = TEXTS[store.getItem(KEY + 'lang')] || TEXTS.ru;

  function setLanguage(lang) {
    const known = TEXTS[lang] ? lang : 'ru';
    store.setItem(KEY + 'lang', known);
    T = TEXTS[known];
    document.documentElement.lang = known;
    document.title = T.title;
    document.querySelector('label[for="code"]').textContent = T.codeLabel;
    $('enter').textContent = T.enter;
    $('buzz').textContent = T.buzz;
    $('leave').textContent = T.leave;
    $('who').textContent = who === 'participant' ? T.participant : T.team;
  }

  function token() { return store.getItem(KEY + 'token'); }

  function send(msg) {
    if (ws && ws.readyState === WebSocket.OPEN) ws.send(JSON.stringify(msg));
  }

  function setConn(on, text) {
    const c = $('conn');
    c.textContent = text;
    c.className = 'conn ' + (on ? 'on' : 'off');
    if (!on) $('rtt').textContent = '';
  }

  function showJoin(teams) {
    joined = false;
    $('play').hidden = true;
    $('join').hidden = false;
    $('who').textContent = who === 'participant' ? T.participant : T.team;
    const box = $('teams');
    const chosen = box.querySelector('input:checked');
    const keep = chosen ? chosen.value : store.getItem(KEY + 'row');
    box.replaceChildren();
    for (const t of teams) {
      const label = document.createElement('label');
      const input = document.createElement('input');
      input.type = 'radio';
      input.name = 'row';
      input.value = String(t.row);
      input.checked = String(t.row) === keep;
      label.append(input, ' ', t.name);
      box.append(label);
    }
    if (teams.length === 0) box.textContent = T.noTeams;
  }

  function showPlay(msg) {
    joined = true;
    $('join').hidden = true;
    $('play').hidden = false;
    $('team').textContent = msg.name;
    keepAwake();
  }

  const words = {
    first: () => T.first,
    tie: (m) => m.won ? T.tieWon : T.tieLost + m.winner,
    late: (m) => T.late + m.gapMs.toFixed(1) + ' ' + T.ms + T.lateAnswers + m.winner,
    locked: () => T.locked,
    'false-start': () => T.falseStart,
    'not-allowed': (m) => ({ greyed: T.greyed, idle: T.idle, busy: T.busy })[m.reason] ||
                          T.notCounted,
    dropped: (m) => m.reason === 'rate' ? T.rate : T.reset,
  };

  function showResult(m) {
    const r = $('result');
    const say = words[m.result];
    r.textContent = say ? say(m) : m.result;
    let cls = m.result;
    if (m.result === 'tie') cls = m.won ? 'won' : 'lost';
    r.className = 'result ' + cls;
    r.dataset.result = m.result;
  }

  function onMessage(ev) {
    const arrived = performance.now();
    lastHeard = arrived;
    let m;
    try { m = JSON.parse(ev.data); } catch (e) { return; }
    switch (m.type) {
      case 'ping':
        send({ type: 'pong', id: m.id, pt: arrived });
        if (typeof m.rtt === 'number') $('rtt').textContent = 'RTT ' + m.rtt.toFixed(1) + ' ' + T.ms;
        break;
      case 'hello':
        who = m.who;
        setLanguage(m.lang);
        if (ws && ws.readyState === WebSocket.OPEN) setConn(true, T.connected);
        $('game').textContent = m.game;
        if (token()) send({ type: 'resume', token: token() });
        else showJoin(m.teams);
        lastTeams = m.teams;
        break;
      case 'teams':
        lastTeams = m.teams;
        if (!joined) showJoin(m.teams);
        break;
      case 'joined':
        store.setItem(KEY + 'token', m.token);
        store.setItem(KEY + 'row', String(m.row));
        setConn(true, T.connected);
        showPlay(m);
        for (const p of unacked) send(p);
        break;
      case 'got':
        unacked = unacked.filter((p) => p.seq !== m.seq);
        break;
      case 'result':
        showResult(m);
        break;
      case 'phase':
        $('phase').textContent = m.text;
        $('buzz').classList.toggle('greyed', !m.mayAnswer);
        break;
      case 'error':
        if (m.code === 'replaced') {
          // Another tab or phone took this player over: do not fight it.
          replaced = true;
          store.removeItem(KEY + 'token');
        }
        if (m.code === 'bad-token' || (m.code === 'bad-team' && token())) {
          store.removeItem(KEY + 'token');
          unacked = [];
          showJoin(lastTeams);
        }
        {
          const text = m.text.charAt(0).toUpperCase() + m.text.slice(1);
          $('joinError').textContent = text;
          if (joined) $('result').textContent = text;
        }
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
      lastHeard = performance.now();
      setConn(true, T.connected);
    };
    ws.onmessage = onMessage;
    ws.onclose = () => {
      ws = null;
      setConn(false, T.reconnecting);
      if (replaced) {
        replaced = false;
        showJoin(lastTeams);
      }
      setTimeout(connect, retryMs);
      retryMs = Math.min(retryMs * 2, 5000);
    };
  }

  // The server pings a few times a second; silence means the link is dead
  // even when the browser has not noticed.
  setInterval(() => {
    if (ws && joined && performance.now() - lastHeard > 3000) ws.close();
  }, 1000);

  async function keepAwake() {
    try {
      if ('wakeLock' in navigator && !wakeLock && document.visibilityState === 'visible') {
        wakeLock = await navigator.wakeLock.request('screen');
        wakeLock.addEventListener('release', () => { wakeLock = null; });
      }
    } catch (e) { wakeLock = null; }
  }
  document.addEventListener('visibilitychange', () => { if (joined) keepAwake(); });

  $('join').addEventListener('submit', (ev) => {
    ev.preventDefault();
    const row = $('teams').querySelector('input:checked');
    if (!row) {
      $('joinError').textContent = who === 'participant' ? T.chooseParticipant : T.chooseTeam;
      return;
    }
    $('joinError').textContent = '';
    send({ type: 'join', code: $('code').value.trim(), row: Number(row.value) });
  });

  $('buzz').addEventListener('pointerdown', (ev) => {
    // The event's own stamp is the moment of the touch; the handler may run later.
    const now = performance.now();
    const pt = ev.timeStamp > 0 && ev.timeStamp <= now ? ev.timeStamp : now;
    ev.preventDefault();
    seq += 1;
    store.setItem(KEY + 'seq', String(seq));
    const press = { type: 'press', seq: seq, pt: pt };
    unacked.push(press);
    send(press);
    $('result').textContent = '…';
    $('result').className = 'result';
    delete $('result').dataset.result;
  });
  $('buzz').addEventListener('contextmenu', (ev) => ev.preventDefault());

  $('leave').addEventListener('click', () => {
    store.removeItem(KEY + 'token');
    unacked = [];
    if (ws) ws.close();
  });

  setLanguage(store.getItem(KEY + 'lang'));
  connect();
})();
