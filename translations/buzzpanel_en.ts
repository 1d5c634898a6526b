<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en" sourcelanguage="ru_RU">
<context>
    <name>AboutBox</name>
    <message>
        <source>Пульт ведущего командных игр</source>
        <translation>The quiz master&apos;s console for team games</translation>
    </message>
</context>
<context>
    <name>AudienceBoard</name>
    <message>
        <source>Экран для зала</source>
        <translation>Audience screen</translation>
    </message>
    <message>
        <source>Итоги</source>
        <translation>Results</translation>
    </message>
    <message>
        <source>Вопрос %1</source>
        <translation>Question %1</translation>
    </message>
    <message>
        <source>Ответ: %1</source>
        <translation>Answer: %1</translation>
    </message>
    <message>
        <source>Раунд %1</source>
        <translation>Round %1</translation>
    </message>
    <message>
        <source>(видео на этом экране не показывается)</source>
        <translation>(the video is not shown on this screen)</translation>
    </message>
    <message>
        <source>(страница на этом экране не показывается)</source>
        <translation>(the page is not shown on this screen)</translation>
    </message>
</context>
<context>
    <name>BrainRingPage</name>
    <message>
        <source>Вопрос</source>
        <translation>Question</translation>
    </message>
    <message>
        <source>Время!</source>
        <translation>Time!</translation>
    </message>
    <message>
        <source>Сбросить</source>
        <translation>Reset</translation>
    </message>
    <message>
        <source>Стоимость вопроса</source>
        <translation>Question value</translation>
    </message>
</context>
<context>
    <name>ClientSession</name>
    <message>
        <source> (табло)</source>
        <translation> (board)</translation>
    </message>
    <message>
        <source> (пульт ведущего)</source>
        <translation> (quiz master&apos;s remote)</translation>
    </message>
</context>
<context>
    <name>ConsoleApp</name>
    <message>
        <source>Телефоны и табло по сети...</source>
        <translation>Phones and boards on the network...</translation>
    </message>
</context>
<context>
    <name>DeviceAccessNotice</name>
    <message>
        <source>Геймпад подключён, но его кнопки недоступны: у пользователя нет прав на чтение устройства.

Что сделать: установите пакет buzzpanel (его правило udev открывает геймпады тому, кто сидит за компьютером) и подключите геймпад заново. Или добавьте пользователя в группу, названную в подробностях (обычно input), командой sudo usermod -aG input $USER и войдите в систему снова.</source>
        <translation>A gamepad is plugged in, but its buttons cannot be read: the user may not read the device.

What to do: install the buzzpanel package (its udev rule opens gamepads to whoever sits at the computer) and plug the gamepad in again. Or add the user to the group named in the details (usually input) with the command sudo usermod -aG input $USER and log in again.</translation>
    </message>
    <message>
        <source>Геймпады</source>
        <translation>Gamepads</translation>
    </message>
</context>
<context>
    <name>DeviceAssignColumn</name>
    <message>
        <source>Нажмите кнопку…</source>
        <translation>Press a button…</translation>
    </message>
    <message>
        <source>Нажмите кнопку геймпада этой команды; щелчок здесь отменяет</source>
        <translation>Press this team&apos;s gamepad button; a click here cancels</translation>
    </message>
    <message>
        <source>Геймпад…</source>
        <translation>Gamepad…</translation>
    </message>
    <message>
        <source>Назначить команде кнопку геймпада</source>
        <translation>Give the team a gamepad button</translation>
    </message>
    <message>
        <source>Сменить геймпад</source>
        <translation>Change gamepad</translation>
    </message>
    <message>
        <source>Кнопка %1: %2</source>
        <translation>Button %1: %2</translation>
    </message>
</context>
<context>
    <name>ErrorBox</name>
    <message>
        <source>Ошибка файла протокола &quot;%1&quot;.
</source>
        <translation>Error in the score log file &quot;%1&quot;.
</translation>
    </message>
    <message>
        <source>Путь: %1
</source>
        <translation>Path: %1
</translation>
    </message>
    <message>
        <source>Причина: %1</source>
        <translation>Reason: %1</translation>
    </message>
</context>
<context>
    <name>GameChoiceDialog</name>
    <message>
        <source>Выберите игру</source>
        <translation>Choose a game</translation>
    </message>
    <message>
        <source>Игра</source>
        <translation>Game</translation>
    </message>
    <message>
        <source>Войти</source>
        <translation>Enter</translation>
    </message>
    <message>
        <source>Покинуть</source>
        <translation>Leave</translation>
    </message>
    <message>
        <source>Порт</source>
        <translation>Port</translation>
    </message>
</context>
<context>
    <name>GameFormat</name>
    <message>
        <source>Брейнцион</source>
        <translation>Brainzion</translation>
    </message>
    <message>
        <source>Брейн-Ринг</source>
        <translation>Brain Ring</translation>
    </message>
    <message>
        <source>Своя Игра</source>
        <translation>Own Game</translation>
    </message>
    <message>
        <source>Мультибрейн</source>
        <translation>Multibrain</translation>
    </message>
    <message>
        <source>Старт</source>
        <translation>Start</translation>
    </message>
    <message>
        <source>скорость</source>
        <translation>Speed</translation>
    </message>
    <message>
        <source>блиц</source>
        <translation>Blitz</translation>
    </message>
    <message>
        <source>Время!</source>
        <translation>Time!</translation>
    </message>
    <message>
        <source>стоимость вопроса</source>
        <translation>Question value</translation>
    </message>
    <message>
        <source>Вопрос</source>
        <translation>Question</translation>
    </message>
    <message>
        <source>на кону</source>
        <translation>At stake</translation>
    </message>
</context>
<context>
    <name>GamePage</name>
    <message>
        <source>Отменить</source>
        <translation>Undo</translation>
    </message>
    <message>
        <source>Вернуть</source>
        <translation>Redo</translation>
    </message>
    <message>
        <source>Отменить последнее изменение счета (Ctrl+Z)</source>
        <translation>Undo the last change of the scores (Ctrl+Z)</translation>
    </message>
    <message>
        <source>Вернуть отмененное изменение (Ctrl+Y)</source>
        <translation>Redo the change undone (Ctrl+Y)</translation>
    </message>
    <message>
        <source>Нажатия:</source>
        <translation>Presses:</translation>
    </message>
    <message>
        <source>Название команды</source>
        <translation>Team name</translation>
    </message>
    <message>
        <source>Тугрики</source>
        <translation>Money</translation>
    </message>
    <message>
        <source>Очки</source>
        <translation>Score</translation>
    </message>
    <message>
        <source>Стоимость вопроса</source>
        <translation>Question value</translation>
    </message>
    <message>
        <source>Кнопка</source>
        <translation>Button</translation>
    </message>
    <message>
        <source>картинка</source>
        <translation>Picture</translation>
    </message>
    <message>
        <source>Сбросить</source>
        <translation>Reset</translation>
    </message>
    <message>
        <source>Имя участника</source>
        <translation>Player name</translation>
    </message>
    <message>
        <source>Пакет вопросов</source>
        <translation>Question pack</translation>
    </message>
    <message>
        <source>Пакеты вопросов (*.siq *.txt)</source>
        <translation>Question packs (*.siq *.txt)</translation>
    </message>
    <message>
        <source>Все файлы (*)</source>
        <translation>All files (*)</translation>
    </message>
    <message>
        <source>Пакет вопросов…</source>
        <translation>Question pack…</translation>
    </message>
</context>
<context>
    <name>HallFrame</name>
    <message>
        <source>одновременно — жребий</source>
        <translation>simultaneous — drawn by lot</translation>
    </message>
    <message>
        <source>Фальстарт: </source>
        <translation>False start: </translation>
    </message>
    <message>
        <source>Отвечает: </source>
        <translation>Answering: </translation>
    </message>
    <message>
        <source>Блиц: вопрос %1</source>
        <translation>Blitz: question %1</translation>
    </message>
    <message>
        <source>Вопрос</source>
        <translation>Question</translation>
    </message>
    <message>
        <source>Время!</source>
        <translation>Time!</translation>
    </message>
    <message>
        <source>мс</source>
        <comment>unit of a gap, +37.2 ms</comment>
        <translation>ms</translation>
    </message>
    <message>
        <source>Раунд %1</source>
        <translation>Round %1</translation>
    </message>
    <message>
        <source>Вопрос %1</source>
        <translation>Question %1</translation>
    </message>
    <message>
        <source>(видео на этом экране не показывается)</source>
        <translation>(the video is not shown on this screen)</translation>
    </message>
    <message>
        <source>(страница на этом экране не показывается)</source>
        <translation>(the page is not shown on this screen)</translation>
    </message>
</context>
<context>
    <name>LanPanel</name>
    <message>
        <source>Телефоны и табло по сети</source>
        <translation>Phones and boards on the network</translation>
    </message>
    <message>
        <source>Игроки открывают на телефоне:</source>
        <translation>Players open on their phones:</translation>
    </message>
    <message>
        <source>Код игры:</source>
        <translation>Game code:</translation>
    </message>
    <message>
        <source>Закрыть</source>
        <translation>Close</translation>
    </message>
    <message>
        <source>сервер выключен</source>
        <translation>Server off</translation>
    </message>
    <message>
        <source>Включить сервер</source>
        <translation>Turn server on</translation>
    </message>
    <message>
        <source>или: </source>
        <translation>Or: </translation>
    </message>
    <message>
        <source>Табло для зала: %1board</source>
        <translation>Board for the hall: %1board</translation>
    </message>
    <message>
        <source>Телефонов: %1, табло: %2</source>
        <translation>Phones: %1, boards: %2</translation>
    </message>
    <message>
        <source>по сети: ждём до %1 мс</source>
        <translation>online: waiting up to %1 ms</translation>
    </message>
    <message>
        <source>Выключить сервер</source>
        <translation>Turn server off</translation>
    </message>
    <message>
        <source>Пульт ведущего: %1host</source>
        <translation>Quiz master&apos;s remote: %1host</translation>
    </message>
    <message>
        <source>Показать код пульта</source>
        <translation>Show the remote code</translation>
    </message>
    <message>
        <source>Скрыть код пульта</source>
        <translation>Hide the remote code</translation>
    </message>
    <message>
        <source>Код пульта: %1</source>
        <translation>Remote code: %1</translation>
    </message>
    <message>
        <source>Играть по сети</source>
        <translation>Play online</translation>
    </message>
    <message>
        <source>адрес сервера, wss://…</source>
        <translation>Server address, wss://…</translation>
    </message>
    <message>
        <source>Игра по сети: %1</source>
        <translation>Online play: %1</translation>
    </message>
    <message>
        <source>выключено</source>
        <translation>Off</translation>
    </message>
    <message>
        <source>подключение к %1…</source>
        <translation>Connecting to %1…</translation>
    </message>
    <message>
        <source>комната открыта на %1, подключений: %2</source>
        <translation>Room open on %1, connections: %2</translation>
    </message>
    <message>
        <source>связь с %1 прервалась, новая попытка…</source>
        <translation>Link to %1 lost, trying again…</translation>
    </message>
    <message>
        <source>комнату занял другой пульт</source>
        <translation>Another console took the room</translation>
    </message>
    <message>
        <source>Табло: %1
Пульт ведущего: %2</source>
        <translation>Board: %1
Quiz master&apos;s remote: %2</translation>
    </message>
</context>
<context>
    <name>MainWindow</name>
    <message>
        <source>Игра</source>
        <translation>Game</translation>
    </message>
    <message>
        <source>Регистрация</source>
        <translation>Registration</translation>
    </message>
    <message>
        <source>Протокол</source>
        <translation>Score log</translation>
    </message>
    <message>
        <source>Отмена</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>Экран для зала</source>
        <translation>Audience screen</translation>
    </message>
    <message>
        <source>Вопрос</source>
        <translation>Question</translation>
    </message>
    <message>
        <source>Вы уверены, что хотите выйти?</source>
        <translation>Are you sure you want to quit?</translation>
    </message>
    <message>
        <source>Да</source>
        <translation>Yes</translation>
    </message>
    <message>
        <source>Нет</source>
        <translation>No</translation>
    </message>
    <message>
        <source>Итоги</source>
        <translation>Results</translation>
    </message>
    <message>
        <source>Итоги на экране для зала</source>
        <translation>Results on the audience screen</translation>
    </message>
</context>
<context>
    <name>NameValidator</name>
    <message>
        <source>Перевод строки нельзя использовать в названии</source>
        <translation>A line break cannot be used in a name</translation>
    </message>
    <message>
        <source>Управляющий символ %1 нельзя использовать в названии</source>
        <translation>The control character %1 cannot be used in a name</translation>
    </message>
    <message>
        <source>Символ «%1» нельзя использовать в названии</source>
        <translation>The character “%1” cannot be used in a name</translation>
    </message>
    <message>
        <source>Символа «%1» (%2) нет в кодировке Windows-1251</source>
        <translation>The character “%1” (%2) is not in the Windows-1251 code page</translation>
    </message>
</context>
<context>
    <name>PackError</name>
    <message>
        <source>«%1»: %2</source>
        <translation>“%1”: %2</translation>
    </message>
    <message>
        <source>больше %1 вопросов</source>
        <translation>more than %1 questions</translation>
    </message>
    <message>
        <source>в архиве больше %1 файлов</source>
        <translation>the archive holds more than %1 files</translation>
    </message>
    <message>
        <source>в архиве два файла с именем «%1»</source>
        <translation>the archive holds two files named “%1”</translation>
    </message>
    <message>
        <source>в архиве нет content.xml</source>
        <translation>the archive has no content.xml</translation>
    </message>
    <message>
        <source>в архиве нет файла «%1»</source>
        <translation>the archive has no file “%1”</translation>
    </message>
    <message>
        <source>в пакете нет ни одного раунда</source>
        <translation>the package has no round</translation>
    </message>
    <message>
        <source>в списке нет ни одного вопроса</source>
        <translation>the list has no question</translation>
    </message>
    <message>
        <source>в строке больше ячеек, чем в заголовке</source>
        <translation>the row has more cells than the header</translation>
    </message>
    <message>
        <source>версия пакета «%1» не поддерживается (читаются 4 и 5)</source>
        <translation>package version “%1” is not supported (versions 4 and 5 are read)</translation>
    </message>
    <message>
        <source>вопрос без текста</source>
        <translation>a question without text</translation>
    </message>
    <message>
        <source>кавычка ячейки не закрыта</source>
        <translation>a cell’s quote is not closed</translation>
    </message>
    <message>
        <source>картинка «%1» не читается</source>
        <translation>the picture “%1” cannot be read</translation>
    </message>
    <message>
        <source>картинка «%1» слишком велика: %2 точек</source>
        <translation>the picture “%1” is too large: %2 pixels</translation>
    </message>
    <message>
        <source>название списка стоит только в начале</source>
        <translation>the list’s title belongs at its start only</translation>
    </message>
    <message>
        <source>недопустимое имя файла в архиве: «%1»</source>
        <translation>a file name not allowed in the archive: “%1”</translation>
    </message>
    <message>
        <source>поле «%1» до первого вопроса</source>
        <translation>the field “%1” comes before the first question</translation>
    </message>
    <message>
        <source>поле «%1» повторяется</source>
        <translation>the field “%1” is given twice</translation>
    </message>
    <message>
        <source>слишком длинный текст</source>
        <translation>too long a text</translation>
    </message>
    <message>
        <source>список вопросов больше %1 байт</source>
        <translation>the question list is larger than %1 bytes</translation>
    </message>
    <message>
        <source>строка %1: %2</source>
        <translation>line %1: %2</translation>
    </message>
    <message>
        <source>строка %1: недопустимое значение «%2»</source>
        <translation>line %1: the value “%2” is not valid</translation>
    </message>
    <message>
        <source>строка %1: недопустимое имя картинки «%2»</source>
        <translation>line %1: the picture name “%2” is not allowed</translation>
    </message>
    <message>
        <source>строка %1: неизвестный вид содержимого «%2»</source>
        <translation>line %1: unknown kind of content “%2”</translation>
    </message>
    <message>
        <source>строка %1: нет файла «%2», на который ссылается вопрос</source>
        <translation>line %1: there is no file “%2”, which a question refers to</translation>
    </message>
    <message>
        <source>строка %1: объявление DOCTYPE не допускается</source>
        <translation>line %1: a DOCTYPE declaration is not allowed</translation>
    </message>
    <message>
        <source>строка %1: ошибка XML (%2)</source>
        <translation>line %1: XML error (%2)</translation>
    </message>
    <message>
        <source>строка %1: слишком много элементов «%2» (больше %3)</source>
        <translation>line %1: too many “%2” elements (more than %3)</translation>
    </message>
    <message>
        <source>строка %1: слишком много элементов или слишком длинный текст</source>
        <translation>line %1: too many elements or too long a text</translation>
    </message>
    <message>
        <source>строка %1: текст не в кодировке UTF-8</source>
        <translation>line %1: the text is not UTF-8</translation>
    </message>
    <message>
        <source>строка %1: элементы вложены глубже %2 уровней</source>
        <translation>line %1: elements are nested deeper than %2 levels</translation>
    </message>
    <message>
        <source>текст до первого вопроса</source>
        <translation>text before the first question</translation>
    </message>
    <message>
        <source>у вопроса нет ответа</source>
        <translation>the question has no answer</translation>
    </message>
    <message>
        <source>файл «%1» больше %2 байт</source>
        <translation>the file “%1” is larger than %2 bytes</translation>
    </message>
    <message>
        <source>файл «%1» в архиве зашифрован</source>
        <translation>the file “%1” in the archive is encrypted</translation>
    </message>
    <message>
        <source>файл «%1» в архиве повреждён</source>
        <translation>the file “%1” in the archive is damaged</translation>
    </message>
    <message>
        <source>файл «%1» сжат неизвестным способом</source>
        <translation>the file “%1” is compressed in an unknown way</translation>
    </message>
    <message>
        <source>файл не открывается (%1)</source>
        <translation>the file cannot be opened (%1)</translation>
    </message>
    <message>
        <source>файлы архива вместе больше %1 байт</source>
        <translation>the archive’s files together are larger than %1 bytes</translation>
    </message>
    <message>
        <source>это не архив пакета или архив повреждён (%1)</source>
        <translation>this is not a package archive, or the archive is damaged (%1)</translation>
    </message>
    <message>
        <source>это не пакет вопросов: корневой элемент «%1»</source>
        <translation>this is not a question package: the root element is “%1”</translation>
    </message>
</context>
<context>
    <name>PackOpener</name>
    <message>
        <source>Пакет не открыт: %1</source>
        <translation>The pack was not opened: %1</translation>
    </message>
</context>
<context>
    <name>PackPanel</name>
    <message>
        <source>[картинка: %1]</source>
        <translation>[picture: %1]</translation>
    </message>
    <message>
        <source>Пакет вопросов</source>
        <translation>Question pack</translation>
    </message>
    <message>
        <source>Предыдущий раунд</source>
        <translation>Previous round</translation>
    </message>
    <message>
        <source>Следующий раунд</source>
        <translation>Next round</translation>
    </message>
    <message>
        <source>Вопрос</source>
        <translation>Question</translation>
    </message>
    <message>
        <source>Следующий вопрос списка</source>
        <translation>The list’s next question</translation>
    </message>
    <message>
        <source>Показать вопрос</source>
        <translation>Show question</translation>
    </message>
    <message>
        <source>Показать текст вопроса в зале</source>
        <translation>Show the question’s text in the hall</translation>
    </message>
    <message>
        <source>Ответ на экран</source>
        <translation>Answer on screen</translation>
    </message>
    <message>
        <source>Ставка</source>
        <translation>Stake</translation>
    </message>
    <message>
        <source>Отдать вопрос</source>
        <translation>Give the question</translation>
    </message>
    <message>
        <source>Не выполнено: %1</source>
        <translation>Not done: %1</translation>
    </message>
    <message>
        <source>Раунд %1</source>
        <translation>Round %1</translation>
    </message>
    <message>
        <source>(финал)</source>
        <translation>(final)</translation>
    </message>
    <message>
        <source>вопросов в списке: %1</source>
        <translation>questions in the list: %1</translation>
    </message>
    <message>
        <source>вопрос %1 из %2</source>
        <translation>question %1 of %2</translation>
    </message>
    <message>
        <source>Пакет вопросов не открыт</source>
        <translation>No question pack is open</translation>
    </message>
    <message>
        <source>Вопрос %1</source>
        <translation>Question %1</translation>
    </message>
    <message>
        <source>(зал ещё не видит вопрос)</source>
        <translation>(the hall does not see the question yet)</translation>
    </message>
    <message>
        <source>Прочесть: %1</source>
        <translation>Read out: %1</translation>
    </message>
    <message>
        <source>Ответ:</source>
        <translation>Answer:</translation>
    </message>
    <message>
        <source>Не принимается:</source>
        <translation>Not accepted:</translation>
    </message>
    <message>
        <source>Комментарий:</source>
        <translation>Comment:</translation>
    </message>
    <message>
        <source>Ведущему:</source>
        <translation>For the quiz master:</translation>
    </message>
    <message>
        <source>Источники:</source>
        <translation>Sources:</translation>
    </message>
    <message>
        <source>Авторы:</source>
        <translation>Authors:</translation>
    </message>
    <message>
        <source>Выберите вопрос в таблице.</source>
        <translation>Pick a question in the grid.</translation>
    </message>
    <message>
        <source>Звучит: %1</source>
        <translation>Playing: %1</translation>
    </message>
    <message>
        <source>Звук не удалось воспроизвести: %1</source>
        <translation>The sound could not be played: %1</translation>
    </message>
</context>
<context>
    <name>ProtocolPage</name>
    <message>
        <source>Текущий счет</source>
        <translation>Current scores</translation>
    </message>
    <message>
        <source>Сохранить</source>
        <translation>Save</translation>
    </message>
    <message>
        <source>Протокол</source>
        <translation>Score log</translation>
    </message>
    <message>
        <source>Сохранить изменения протокола?</source>
        <translation>Save the changes to the score log?</translation>
    </message>
    <message>
        <source>Не сохранять</source>
        <translation>Don&apos;t save</translation>
    </message>
    <message>
        <source>Отмена</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>Протокол не сохранен: в строке %1 есть символ &quot;%2&quot; (U+%3), которого нет в кодировке Windows-1251.
Исправьте текст и сохраните снова.</source>
        <translation>The score log was not saved: line %1 has the character &quot;%2&quot; (U+%3), which the Windows-1251 code page does not have.
Correct the text and save again.</translation>
    </message>
</context>
<context>
    <name>QtGameTexts</name>
    <message>
        <source>фальстарт</source>
        <translation>False start</translation>
    </message>
    <message>
        <source>отвечает команда</source>
        <translation>Team answers</translation>
    </message>
    <message>
        <source>отвечает</source>
        <translation>Answers</translation>
    </message>
    <message>
        <source>продано</source>
        <translation>Sold</translation>
    </message>
    <message>
        <source>Отвечает команда &quot;%1&quot; (кнопка %2). Ответ зачтен?</source>
        <translation>Team &quot;%1&quot; (button %2) answers. Is the answer right?</translation>
    </message>
    <message>
        <source>Отвечает %1 (кнопка %2). Ответ зачтен?</source>
        <translation>%1 (button %2) answers. Is the answer right?</translation>
    </message>
    <message>
        <source>Вопрос %1</source>
        <extracomment>The verdict box&apos;s caption; %1 is the reaction time, &quot;(123 ms)&quot;, or empty.</extracomment>
        <translation>Question %1</translation>
    </message>
    <message>
        <source>БЛИЦ: Вопрос %1</source>
        <translation>BLITZ: Question %1</translation>
    </message>
    <message>
        <source>Команда &quot;%1&quot; (кнопка %2) допустила фальстарт.</source>
        <translation>Team &quot;%1&quot; (button %2) made a false start.</translation>
    </message>
    <message>
        <source>Фальстарт</source>
        <translation>False start</translation>
    </message>
    <message>
        <source>Не удалось записать файл &quot;%1&quot;: %2</source>
        <translation>Could not write the file &quot;%1&quot;: %2</translation>
    </message>
    <message>
        <source>кнопка %1</source>
        <translation>button %1</translation>
    </message>
    <message>
        <source>(геймпад)</source>
        <translation>(gamepad)</translation>
    </message>
    <message>
        <source>(клавиатура)</source>
        <translation>(keyboard)</translation>
    </message>
    <message>
        <source>(не может отвечать)</source>
        <translation>(may not answer)</translation>
    </message>
    <message>
        <source>одновременно — жребий</source>
        <translation>simultaneous — drawn by lot</translation>
    </message>
    <message>
        <source>мс</source>
        <extracomment>Unit of the gap between presses, &quot;+37.2 ms&quot;.</extracomment>
        <translation>ms</translation>
    </message>
    <message>
        <source>Да</source>
        <translation>Yes</translation>
    </message>
    <message>
        <source>Нет</source>
        <translation>No</translation>
    </message>
    <message>
        <source>Отмена</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>(онлайн)</source>
        <translation>(online)</translation>
    </message>
</context>
<context>
    <name>RegistrationPage</name>
    <message>
        <source>Обнулить счет</source>
        <translation>Reset scores</translation>
    </message>
    <message>
        <source>Начальный капитал</source>
        <translation>Starting capital</translation>
    </message>
    <message>
        <source>Кнопка</source>
        <translation>Button</translation>
    </message>
    <message>
        <source>Название команды</source>
        <translation>Team name</translation>
    </message>
    <message>
        <source>представление команд</source>
        <translation>Introducing the teams</translation>
    </message>
    <message>
        <source>Начать</source>
        <translation>Start</translation>
    </message>
    <message>
        <source>Имя участника</source>
        <translation>Player name</translation>
    </message>
    <message>
        <source>представление участников</source>
        <translation>Introducing the players</translation>
    </message>
    <message>
        <source>Вопрос</source>
        <translation>Question</translation>
    </message>
    <message>
        <source>Вы уверены, что хотите сбросить текущий счет?</source>
        <translation>Are you sure you want to reset the current scores?</translation>
    </message>
    <message>
        <source>Да</source>
        <translation>Yes</translation>
    </message>
    <message>
        <source>Нет</source>
        <translation>No</translation>
    </message>
    <message>
        <source>Закончить</source>
        <translation>Finish</translation>
    </message>
</context>
<context>
    <name>RemoteDesk</name>
    <message>
        <source>Поздно: ответ уже принят</source>
        <translation>Too late: the answer was already given</translation>
    </message>
    <message>
        <source>в этой игре нет кнопки &quot;Время!&quot;</source>
        <translation>this game has no &quot;Time!&quot; button</translation>
    </message>
    <message>
        <source>%1: ответ ведущего принят</source>
        <translation>%1: the quiz master&apos;s answer taken</translation>
    </message>
    <message>
        <source>%1: фальстарт закрыт</source>
        <translation>%1: false start closed</translation>
    </message>
    <message>
        <source>Поздно: фальстарт уже закрыт</source>
        <translation>Too late: the false start was already closed</translation>
    </message>
    <message>
        <source>с консоли</source>
        <translation>at the console</translation>
    </message>
    <message>
        <source>с этого пульта</source>
        <translation>from this remote</translation>
    </message>
    <message>
        <source>с другого пульта</source>
        <translation>from another remote</translation>
    </message>
    <message>
        <source>Поздно: ответ уже принят (%1)</source>
        <translation>Too late: the answer was already given (%1)</translation>
    </message>
    <message>
        <source>Поздно: ответ уже принят (%1, %2)</source>
        <translation>Too late: the answer was already given (%1, %2)</translation>
    </message>
    <message>
        <source>Поздно: фальстарт уже закрыт (%1)</source>
        <translation>Too late: the false start was already closed (%1)</translation>
    </message>
    <message>
        <source>сначала дайте вердикт</source>
        <translation>give the verdict first</translation>
    </message>
    <message>
        <source>сначала закройте фальстарт</source>
        <translation>close the false start first</translation>
    </message>
    <message>
        <source>игра ещё не начата</source>
        <translation>the game has not started yet</translation>
    </message>
</context>
<context>
    <name>ResultsWindow</name>
    <message>
        <source>Итоги</source>
        <translation>Results</translation>
    </message>
    <message>
        <source>Ни одного вопроса ещё не сыграно.</source>
        <translation>No question has been played yet.</translation>
    </message>
    <message>
        <source>Сохранить итоги…</source>
        <translation>Save results…</translation>
    </message>
    <message>
        <source>Итоги на экране для зала</source>
        <translation>Results on the audience screen</translation>
    </message>
    <message>
        <source>Закрыть</source>
        <translation>Close</translation>
    </message>
    <message>
        <source>Страница HTML (*.html)</source>
        <translation>HTML page (*.html)</translation>
    </message>
    <message>
        <source>PDF (*.pdf)</source>
        <translation>PDF (*.pdf)</translation>
    </message>
    <message>
        <source>Таблица CSV (*.csv)</source>
        <translation>CSV table (*.csv)</translation>
    </message>
    <message>
        <source>JSON (*.json)</source>
        <translation>JSON (*.json)</translation>
    </message>
    <message>
        <source>Сохранить итоги</source>
        <translation>Save results</translation>
    </message>
    <message>
        <source>итоги</source>
        <translation>results</translation>
    </message>
    <message>
        <source>Итоги не сохранены: %1</source>
        <translation>The results were not saved: %1</translation>
    </message>
    <message>
        <source>Турнирная таблица CSV (*.csv)</source>
        <translation>Standings CSV (*.csv)</translation>
    </message>
    <message>
        <source>запись игры повреждена, отчёт был бы неполон</source>
        <translation>the game record is damaged; the report would be incomplete</translation>
    </message>
</context>
<context>
    <name>ResultsWords</name>
    <message>
        <source>ru</source>
        <comment>the language code of the saved reports: ru or en</comment>
        <translation>en</translation>
    </message>
    <message>
        <source>Место</source>
        <translation>Place</translation>
    </message>
    <message>
        <source>Команда</source>
        <translation>Team</translation>
    </message>
    <message>
        <source>Очки</source>
        <translation>Points</translation>
    </message>
    <message>
        <source>Верно</source>
        <translation>Right</translation>
    </message>
    <message>
        <source>Неверно</source>
        <translation>Wrong</translation>
    </message>
    <message>
        <source>Фальстарты</source>
        <translation>False starts</translation>
    </message>
    <message>
        <source>Первым</source>
        <translation>First</translation>
    </message>
    <message>
        <source>Медиана</source>
        <translation>Median</translation>
    </message>
    <message>
        <source>Лучшее</source>
        <translation>Best</translation>
    </message>
    <message>
        <source>Вопросы %1–%2</source>
        <translation>Questions %1–%2</translation>
    </message>
    <message>
        <source>%1 мс</source>
        <translation>%1 ms</translation>
    </message>
    <message>
        <source>Вопрос %1</source>
        <translation>Question %1</translation>
    </message>
    <message>
        <source>Деньги</source>
        <translation>Money</translation>
    </message>
    <message>
        <source>Запись игры %1 сделана более новой версией buzzpanel (версия записи %2, эта программа читает до %3): итоги показаны только до строки %4, сохранить их нельзя.</source>
        <translation>The game record %1 was made by a newer buzzpanel (record version %2; this one reads up to %3): the results go only as far as line %4 and cannot be saved.</translation>
    </message>
    <message>
        <source>Запись игры %1 повреждена: строка %2 не читается (повреждённых строк: %3). Итоги неполны; сохранить их нельзя, пока строка не исправлена или не удалена.</source>
        <translation>The game record %1 is damaged: line %2 does not read (damaged lines: %3). The results are incomplete and cannot be saved until the line is mended or removed.</translation>
    </message>
    <message>
        <source>Раунд: %1</source>
        <translation>Round: %1</translation>
    </message>
    <message>
        <source>Тема: %1</source>
        <translation>Theme: %1</translation>
    </message>
</context>
<context>
    <name>buzznet::LanServer</name>
    <message>
        <source>не удалось открыть порт %1: %2</source>
        <translation>could not open port %1: %2</translation>
    </message>
    <message>
        <source>сервер слушает порт %1</source>
        <translation>server listening on port %1</translation>
    </message>
    <message>
        <source>Ведущий выключил сервер</source>
        <translation>The quiz master turned the server off</translation>
    </message>
    <message>
        <source>сервер остановлен</source>
        <translation>server stopped</translation>
    </message>
    <message>
        <source>%1: неверный HTTP-запрос, соединение закрыто</source>
        <translation>%1: bad HTTP request, connection closed</translation>
    </message>
    <message>
        <source>%1: запрос к чужому имени хоста отклонён</source>
        <translation>%1: request for another host name refused</translation>
    </message>
    <message>
        <source>%1: WebSocket с чужой страницы отклонён</source>
        <translation>%1: WebSocket from another page refused</translation>
    </message>
    <message>
        <source>%1: соединений уже %2, новое закрыто</source>
        <translation>%1: %2 connections already, the new one closed</translation>
    </message>
    <message>
        <source>Сервер переполнен, попробуйте позже</source>
        <translation>The server is full, try again later</translation>
    </message>
    <message>
        <source>двоичный кадр</source>
        <translation>binary frame</translation>
    </message>
    <message>
        <source>сообщение не для этого соединения</source>
        <translation>a message this connection is not for</translation>
    </message>
    <message>
        <source>%1 отключился</source>
        <translation>%1 disconnected</translation>
    </message>
    <message>
        <source>, соединение закрыто</source>
        <translation>, connection closed</translation>
    </message>
    <message>
        <source>слишком много кадров</source>
        <translation>too many frames</translation>
    </message>
    <message>
        <source>кадр больше 1 КиБ (%1 байт)</source>
        <translation>frame larger than 1 KiB (%1 bytes)</translation>
    </message>
    <message>
        <source>кадр не JSON-объект</source>
        <translation>frame is not a JSON object</translation>
    </message>
    <message>
        <source>%1 подключено</source>
        <translation>%1 connected</translation>
    </message>
    <message>
        <source>Сначала войдите в игру</source>
        <translation>Join the game first</translation>
    </message>
    <message>
        <source>неизвестное сообщение &quot;%1&quot;</source>
        <translation>unknown message &quot;%1&quot;</translation>
    </message>
    <message>
        <source>join без кода или строки</source>
        <translation>join without a code or a row</translation>
    </message>
    <message>
        <source>слишком много неверных попыток входа</source>
        <translation>too many failed attempts to join</translation>
    </message>
    <message>
        <source>неверный код игры</source>
        <translation>wrong game code</translation>
    </message>
    <message>
        <source>нет такой команды</source>
        <translation>no such team</translation>
    </message>
    <message>
        <source>resume без токена</source>
        <translation>resume without a token</translation>
    </message>
    <message>
        <source>неизвестный токен, войдите заново</source>
        <translation>unknown token, join again</translation>
    </message>
    <message>
        <source>Вход с другого соединения</source>
        <translation>Joined from another connection</translation>
    </message>
    <message>
        <source>команды больше нет</source>
        <translation>the team is gone</translation>
    </message>
    <message>
        <source>%1 вошёл в игру</source>
        <translation>%1 joined the game</translation>
    </message>
    <message>
        <source>press без seq или pt</source>
        <translation>press without seq or pt</translation>
    </message>
    <message>
        <source>pong без id или pt</source>
        <translation>pong without id or pt</translation>
    </message>
    <message>
        <source>seen без номера</source>
        <translation>seen without a number</translation>
    </message>
    <message>
        <source>%1: запрос не пришёл за 5 с, соединение закрыто</source>
        <translation>%1: no request within 5 s, connection closed</translation>
    </message>
    <message>
        <source>нет ответа</source>
        <translation>no answer</translation>
    </message>
    <message>
        <source>неверный код пульта ведущего</source>
        <translation>wrong remote code</translation>
    </message>
    <message>
        <source>%1 подключён</source>
        <translation>%1 connected</translation>
    </message>
    <message>
        <source>host без кода</source>
        <translation>host without a code</translation>
    </message>
    <message>
        <source>verdict без номера или ответа</source>
        <translation>verdict without a number or an answer</translation>
    </message>
    <message>
        <source>%1: запрос итогов с чужой страницы отклонён</source>
        <translation>%1: a request for the results from another page refused</translation>
    </message>
    <message>
        <source>dismiss без номера</source>
        <translation>dismiss without a number</translation>
    </message>
    <message numerus="yes">
        <source>(ещё %n сообщений пропущено) </source>
        <translation>
            <numerusform>(%n more message skipped) </numerusform>
            <numerusform>(%n more messages skipped) </numerusform>
        </translation>
    </message>
</context>
<context>
    <name>buzznet::RelayListener</name>
    <message>
        <source>адрес сервера не понят; нужен wss://адрес</source>
        <translation>the server address is not understood; a wss:// address is needed</translation>
    </message>
    <message>
        <source>без шифрования (ws://) только к этой машине; нужен wss://</source>
        <translation>unencrypted (ws://) only to this machine; wss:// is needed</translation>
    </message>
    <message>
        <source>адрес сервера должен начинаться с wss://</source>
        <translation>the server address must start with wss://</translation>
    </message>
    <message>
        <source>Игра по сети выключена</source>
        <translation>Online play is off</translation>
    </message>
    <message>
        <source>Сервер игры по сети: TLS: %1</source>
        <translation>Online play server: TLS: %1</translation>
    </message>
    <message>
        <source>Сервер игры по сети не сохранил комнату: открыта новая, с новым кодом</source>
        <translation>The online play server did not keep the room: a new one is open, with a new code</translation>
    </message>
    <message>
        <source>Игра по сети: комната открыта на %1</source>
        <translation>Online play: room open on %1</translation>
    </message>
    <message>
        <source>Игра по сети: связь с %1 восстановлена</source>
        <translation>Online play: link to %1 restored</translation>
    </message>
    <message>
        <source>Комнату игры по сети занял другой пульт; игра по сети остановлена</source>
        <translation>Another console took the online room; online play stopped</translation>
    </message>
    <message>
        <source>Сервер игры по сети не вернул комнату: будет открыта новая</source>
        <translation>The online play server did not give the room back: a new one will be opened</translation>
    </message>
    <message>
        <source>Сервер игры по сети отказал: %1</source>
        <translation>The online play server refused: %1</translation>
    </message>
    <message>
        <source>Сервер игры по сети прислал неверный кадр (%1); связь будет установлена заново</source>
        <translation>The online play server sent a bad frame (%1); reconnecting</translation>
    </message>
    <message>
        <source>Связь с сервером игры по сети прервалась</source>
        <translation>The link to the online play server was lost</translation>
    </message>
    <message>
        <source>Сервер игры по сети %1 недоступен: %2</source>
        <translation>The online play server %1 cannot be reached: %2</translation>
    </message>
    <message>
        <source>Сервер игры по сети молчит; связь будет установлена заново</source>
        <translation>The online play server is silent; reconnecting</translation>
    </message>
</context>
</TS>
