<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="ru" sourcelanguage="ru_RU">
<context>
    <name>AboutBox</name>
    <message>
        <source>Пульт ведущего командных игр</source>
        <translation>Пульт ведущего командных игр</translation>
    </message>
</context>
<context>
    <name>AudienceBoard</name>
    <message>
        <source>Экран для зала</source>
        <translation>Экран для зала</translation>
    </message>
    <message>
        <source>Итоги</source>
        <translation>Итоги</translation>
    </message>
    <message>
        <source>Вопрос %1</source>
        <translation>Вопрос %1</translation>
    </message>
    <message>
        <source>Ответ: %1</source>
        <translation>Ответ: %1</translation>
    </message>
    <message>
        <source>Раунд %1</source>
        <translation>Раунд %1</translation>
    </message>
    <message>
        <source>(видео на этом экране не показывается)</source>
        <translation>(видео на этом экране не показывается)</translation>
    </message>
    <message>
        <source>(страница на этом экране не показывается)</source>
        <translation>(страница на этом экране не показывается)</translation>
    </message>
</context>
<context>
    <name>BrainRingPage</name>
    <message>
        <source>Вопрос</source>
        <translation>Вопрос</translation>
    </message>
    <message>
        <source>Время!</source>
        <translation>Время!</translation>
    </message>
    <message>
        <source>Сбросить</source>
        <translation>Сбросить</translation>
    </message>
    <message>
        <source>Стоимость вопроса</source>
        <translation>Стоимость вопроса</translation>
    </message>
</context>
<context>
    <name>ClientSession</name>
    <message>
        <source> (табло)</source>
        <translation> (табло)</translation>
    </message>
    <message>
        <source> (пульт ведущего)</source>
        <translation> (пульт ведущего)</translation>
    </message>
</context>
<context>
    <name>ConsoleApp</name>
    <message>
        <source>Телефоны и табло по сети...</source>
        <translation>Телефоны и табло по сети...</translation>
    </message>
</context>
<context>
    <name>DeviceAccessNotice</name>
    <message>
        <source>Геймпад подключён, но его кнопки недоступны: у пользователя нет прав на чтение устройства.

Что сделать: установите пакет buzzpanel (его правило udev открывает геймпады тому, кто сидит за компьютером) и подключите геймпад заново. Или добавьте пользователя в группу, названную в подробностях (обычно input), командой sudo usermod -aG input $USER и войдите в систему снова.</source>
        <translation>Геймпад подключён, но его кнопки недоступны: у пользователя нет прав на чтение устройства.

Что сделать: установите пакет buzzpanel (его правило udev открывает геймпады тому, кто сидит за компьютером) и подключите геймпад заново. Или добавьте пользователя в группу, названную в подробностях (обычно input), командой sudo usermod -aG input $USER и войдите в систему снова.</translation>
    </message>
    <message>
        <source>Геймпады</source>
        <translation>Геймпады</translation>
    </message>
</context>
<context>
    <name>DeviceAssignColumn</name>
    <message>
        <source>Нажмите кнопку…</source>
        <translation>Нажмите кнопку…</translation>
    </message>
    <message>
        <source>Нажмите кнопку геймпада этой команды; щелчок здесь отменяет</source>
        <translation>Нажмите кнопку геймпада этой команды; щелчок здесь отменяет</translation>
    </message>
    <message>
        <source>Геймпад…</source>
        <translation>Геймпад…</translation>
    </message>
    <message>
        <source>Назначить команде кнопку геймпада</source>
        <translation>Назначить команде кнопку геймпада</translation>
    </message>
    <message>
        <source>Сменить геймпад</source>
        <translation>Сменить геймпад</translation>
    </message>
    <message>
        <source>Кнопка %1: %2</source>
        <translation>Кнопка %1: %2</translation>
    </message>
</context>
<context>
    <name>ErrorBox</name>
    <message>
        <source>Ошибка файла протокола &quot;%1&quot;.
</source>
        <translation>Ошибка файла протокола &quot;%1&quot;.
</translation>
    </message>
    <message>
        <source>Путь: %1
</source>
        <translation>Путь: %1
</translation>
    </message>
    <message>
        <source>Причина: %1</source>
        <translation>Причина: %1</translation>
    </message>
</context>
<context>
    <name>GameChoiceDialog</name>
    <message>
        <source>Выберите игру</source>
        <translation>Выберите игру</translation>
    </message>
    <message>
        <source>Игра</source>
        <translation>Игра</translation>
    </message>
    <message>
        <source>Войти</source>
        <translation>Войти</translation>
    </message>
    <message>
        <source>Покинуть</source>
        <translation>Покинуть</translation>
    </message>
    <message>
        <source>Порт</source>
        <translation>Порт</translation>
    </message>
</context>
<context>
    <name>GameFormat</name>
    <message>
        <source>Брейнцион</source>
        <translation>Брейнцион</translation>
    </message>
    <message>
        <source>Брейн-Ринг</source>
        <translation>Брейн-Ринг</translation>
    </message>
    <message>
        <source>Своя Игра</source>
        <translation>Своя Игра</translation>
    </message>
    <message>
        <source>Мультибрейн</source>
        <translation>Мультибрейн</translation>
    </message>
    <message>
        <source>Старт</source>
        <translation>Старт</translation>
    </message>
    <message>
        <source>скорость</source>
        <translation>скорость</translation>
    </message>
    <message>
        <source>блиц</source>
        <translation>блиц</translation>
    </message>
    <message>
        <source>Время!</source>
        <translation>Время!</translation>
    </message>
    <message>
        <source>стоимость вопроса</source>
        <translation>стоимость вопроса</translation>
    </message>
    <message>
        <source>Вопрос</source>
        <translation>Вопрос</translation>
    </message>
    <message>
        <source>на кону</source>
        <translation>на кону</translation>
    </message>
</context>
<context>
    <name>GamePage</name>
    <message>
        <source>Отменить</source>
        <translation>Отменить</translation>
    </message>
    <message>
        <source>Вернуть</source>
        <translation>Вернуть</translation>
    </message>
    <message>
        <source>Отменить последнее изменение счета (Ctrl+Z)</source>
        <translation>Отменить последнее изменение счета (Ctrl+Z)</translation>
    </message>
    <message>
        <source>Вернуть отмененное изменение (Ctrl+Y)</source>
        <translation>Вернуть отмененное изменение (Ctrl+Y)</translation>
    </message>
    <message>
        <source>Нажатия:</source>
        <translation>Нажатия:</translation>
    </message>
    <message>
        <source>Название команды</source>
        <translation>Название команды</translation>
    </message>
    <message>
        <source>Тугрики</source>
        <translation>Тугрики</translation>
    </message>
    <message>
        <source>Очки</source>
        <translation>Очки</translation>
    </message>
    <message>
        <source>Стоимость вопроса</source>
        <translation>Стоимость вопроса</translation>
    </message>
    <message>
        <source>Кнопка</source>
        <translation>Кнопка</translation>
    </message>
    <message>
        <source>картинка</source>
        <translation>картинка</translation>
    </message>
    <message>
        <source>Сбросить</source>
        <translation>Сбросить</translation>
    </message>
    <message>
        <source>Имя участника</source>
        <translation>Имя участника</translation>
    </message>
    <message>
        <source>Пакет вопросов</source>
        <translation>Пакет вопросов</translation>
    </message>
    <message>
        <source>Пакеты вопросов (*.siq *.txt)</source>
        <translation>Пакеты вопросов (*.siq *.txt)</translation>
    </message>
    <message>
        <source>Все файлы (*)</source>
        <translation>Все файлы (*)</translation>
    </message>
    <message>
        <source>Пакет вопросов…</source>
        <translation>Пакет вопросов…</translation>
    </message>
</context>
<context>
    <name>HallFrame</name>
    <message>
        <source>одновременно — жребий</source>
        <translation>одновременно — жребий</translation>
    </message>
    <message>
        <source>Фальстарт: </source>
        <translation>Фальстарт: </translation>
    </message>
    <message>
        <source>Отвечает: </source>
        <translation>Отвечает: </translation>
    </message>
    <message>
        <source>Блиц: вопрос %1</source>
        <translation>Блиц: вопрос %1</translation>
    </message>
    <message>
        <source>Вопрос</source>
        <translation>Вопрос</translation>
    </message>
    <message>
        <source>Время!</source>
        <translation>Время!</translation>
    </message>
    <message>
        <source>мс</source>
        <comment>unit of a gap, +37.2 ms</comment>
        <translation>мс</translation>
    </message>
    <message>
        <source>Раунд %1</source>
        <translation>Раунд %1</translation>
    </message>
    <message>
        <source>Вопрос %1</source>
        <translation>Вопрос %1</translation>
    </message>
    <message>
        <source>(видео на этом экране не показывается)</source>
        <translation>(видео на этом экране не показывается)</translation>
    </message>
    <message>
        <source>(страница на этом экране не показывается)</source>
        <translation>(страница на этом экране не показывается)</translation>
    </message>
</context>
<context>
    <name>LanPanel</name>
    <message>
        <source>Телефоны и табло по сети</source>
        <translation>Телефоны и табло по сети</translation>
    </message>
    <message>
        <source>Игроки открывают на телефоне:</source>
        <translation>Игроки открывают на телефоне:</translation>
    </message>
    <message>
        <source>Код игры:</source>
        <translation>Код игры:</translation>
    </message>
    <message>
        <source>Закрыть</source>
        <translation>Закрыть</translation>
    </message>
    <message>
        <source>сервер выключен</source>
        <translation>сервер выключен</translation>
    </message>
    <message>
        <source>Включить сервер</source>
        <translation>Включить сервер</translation>
    </message>
    <message>
        <source>или: </source>
        <translation>или: </translation>
    </message>
    <message>
        <source>Табло для зала: %1board</source>
        <translation>Табло для зала: %1board</translation>
    </message>
    <message>
        <source>Телефонов: %1, табло: %2</source>
        <translation>Телефонов: %1, табло: %2</translation>
    </message>
    <message>
        <source>по сети: ждём до %1 мс</source>
        <translation>по сети: ждём до %1 мс</translation>
    </message>
    <message>
        <source>Выключить сервер</source>
        <translation>Выключить сервер</translation>
    </message>
    <message>
        <source>Пульт ведущего: %1host</source>
        <translation>Пульт ведущего: %1host</translation>
    </message>
    <message>
        <source>Показать код пульта</source>
        <translation>Показать код пульта</translation>
    </message>
    <message>
        <source>Скрыть код пульта</source>
        <translation>Скрыть код пульта</translation>
    </message>
    <message>
        <source>Код пульта: %1</source>
        <translation>Код пульта: %1</translation>
    </message>
    <message>
        <source>Играть по сети</source>
        <translation>Играть по сети</translation>
    </message>
    <message>
        <source>адрес сервера, wss://…</source>
        <translation>адрес сервера, wss://…</translation>
    </message>
    <message>
        <source>Игра по сети: %1</source>
        <translation>Игра по сети: %1</translation>
    </message>
    <message>
        <source>выключено</source>
        <translation>выключено</translation>
    </message>
    <message>
        <source>подключение к %1…</source>
        <translation>подключение к %1…</translation>
    </message>
    <message>
        <source>комната открыта на %1, подключений: %2</source>
        <translation>комната открыта на %1, подключений: %2</translation>
    </message>
    <message>
        <source>связь с %1 прервалась, новая попытка…</source>
        <translation>связь с %1 прервалась, новая попытка…</translation>
    </message>
    <message>
        <source>комнату занял другой пульт</source>
        <translation>комнату занял другой пульт</translation>
    </message>
    <message>
        <source>Табло: %1
Пульт ведущего: %2</source>
        <translation>Табло: %1
Пульт ведущего: %2</translation>
    </message>
</context>
<context>
    <name>MainWindow</name>
    <message>
        <source>Игра</source>
        <translation>Игра</translation>
    </message>
    <message>
        <source>Регистрация</source>
        <translation>Регистрация</translation>
    </message>
    <message>
        <source>Протокол</source>
        <translation>Протокол</translation>
    </message>
    <message>
        <source>Отмена</source>
        <translation>Отмена</translation>
    </message>
    <message>
        <source>Экран для зала</source>
        <translation>Экран для зала</translation>
    </message>
    <message>
        <source>Вопрос</source>
        <translation>Вопрос</translation>
    </message>
    <message>
        <source>Вы уверены, что хотите выйти?</source>
        <translation>Вы уверены, что хотите выйти?</translation>
    </message>
    <message>
        <source>Да</source>
        <translation>Да</translation>
    </message>
    <message>
        <source>Нет</source>
        <translation>Нет</translation>
    </message>
    <message>
        <source>Итоги</source>
        <translation>Итоги</translation>
    </message>
    <message>
        <source>Итоги на экране для зала</source>
        <translation>Итоги на экране для зала</translation>
    </message>
</context>
<context>
    <name>NameValidator</name>
    <message>
        <source>Перевод строки нельзя использовать в названии</source>
        <translation>Перевод строки нельзя использовать в названии</translation>
    </message>
    <message>
        <source>Управляющий символ %1 нельзя использовать в названии</source>
        <translation>Управляющий символ %1 нельзя использовать в названии</translation>
    </message>
    <message>
        <source>Символ «%1» нельзя использовать в названии</source>
        <translation>Символ «%1» нельзя использовать в названии</translation>
    </message>
    <message>
        <source>Символа «%1» (%2) нет в кодировке Windows-1251</source>
        <translation>Символа «%1» (%2) нет в кодировке Windows-1251</translation>
    </message>
</context>
<context>
    <name>PackError</name>
    <message>
        <source>«%1»: %2</source>
        <translation>«%1»: %2</translation>
    </message>
    <message>
        <source>больше %1 вопросов</source>
        <translation>больше %1 вопросов</translation>
    </message>
    <message>
        <source>в архиве больше %1 файлов</source>
        <translation>в архиве больше %1 файлов</translation>
    </message>
    <message>
        <source>в архиве два файла с именем «%1»</source>
        <translation>в архиве два файла с именем «%1»</translation>
    </message>
    <message>
        <source>в архиве нет content.xml</source>
        <translation>в архиве нет content.xml</translation>
    </message>
    <message>
        <source>в архиве нет файла «%1»</source>
        <translation>в архиве нет файла «%1»</translation>
    </message>
    <message>
        <source>в пакете нет ни одного раунда</source>
        <translation>в пакете нет ни одного раунда</translation>
    </message>
    <message>
        <source>в списке нет ни одного вопроса</source>
        <translation>в списке нет ни одного вопроса</translation>
    </message>
    <message>
        <source>в строке больше ячеек, чем в заголовке</source>
        <translation>в строке больше ячеек, чем в заголовке</translation>
    </message>
    <message>
        <source>версия пакета «%1» не поддерживается (читаются 4 и 5)</source>
        <translation>версия пакета «%1» не поддерживается (читаются 4 и 5)</translation>
    </message>
    <message>
        <source>вопрос без текста</source>
        <translation>вопрос без текста</translation>
    </message>
    <message>
        <source>кавычка ячейки не закрыта</source>
        <translation>кавычка ячейки не закрыта</translation>
    </message>
    <message>
        <source>картинка «%1» не читается</source>
        <translation>картинка «%1» не читается</translation>
    </message>
    <message>
        <source>картинка «%1» слишком велика: %2 точек</source>
        <translation>картинка «%1» слишком велика: %2 точек</translation>
    </message>
    <message>
        <source>название списка стоит только в начале</source>
        <translation>название списка стоит только в начале</translation>
    </message>
    <message>
        <source>недопустимое имя файла в архиве: «%1»</source>
        <translation>недопустимое имя файла в архиве: «%1»</translation>
    </message>
    <message>
        <source>поле «%1» до первого вопроса</source>
        <translation>поле «%1» до первого вопроса</translation>
    </message>
    <message>
        <source>поле «%1» повторяется</source>
        <translation>поле «%1» повторяется</translation>
    </message>
    <message>
        <source>слишком длинный текст</source>
        <translation>слишком длинный текст</translation>
    </message>
    <message>
        <source>список вопросов больше %1 байт</source>
        <translation>список вопросов больше %1 байт</translation>
    </message>
    <message>
        <source>строка %1: %2</source>
        <translation>строка %1: %2</translation>
    </message>
    <message>
        <source>строка %1: недопустимое значение «%2»</source>
        <translation>строка %1: недопустимое значение «%2»</translation>
    </message>
    <message>
        <source>строка %1: недопустимое имя картинки «%2»</source>
        <translation>строка %1: недопустимое имя картинки «%2»</translation>
    </message>
    <message>
        <source>строка %1: неизвестный вид содержимого «%2»</source>
        <translation>строка %1: неизвестный вид содержимого «%2»</translation>
    </message>
    <message>
        <source>строка %1: нет файла «%2», на который ссылается вопрос</source>
        <translation>строка %1: нет файла «%2», на который ссылается вопрос</translation>
    </message>
    <message>
        <source>строка %1: объявление DOCTYPE не допускается</source>
        <translation>строка %1: объявление DOCTYPE не допускается</translation>
    </message>
    <message>
        <source>строка %1: ошибка XML (%2)</source>
        <translation>строка %1: ошибка XML (%2)</translation>
    </message>
    <message>
        <source>строка %1: слишком много элементов «%2» (больше %3)</source>
        <translation>строка %1: слишком много элементов «%2» (больше %3)</translation>
    </message>
    <message>
        <source>строка %1: слишком много элементов или слишком длинный текст</source>
        <translation>строка %1: слишком много элементов или слишком длинный текст</translation>
    </message>
    <message>
        <source>строка %1: текст не в кодировке UTF-8</source>
        <translation>строка %1: текст не в кодировке UTF-8</translation>
    </message>
    <message>
        <source>строка %1: элементы вложены глубже %2 уровней</source>
        <translation>строка %1: элементы вложены глубже %2 уровней</translation>
    </message>
    <message>
        <source>текст до первого вопроса</source>
        <translation>текст до первого вопроса</translation>
    </message>
    <message>
        <source>у вопроса нет ответа</source>
        <translation>у вопроса нет ответа</translation>
    </message>
    <message>
        <source>файл «%1» больше %2 байт</source>
        <translation>файл «%1» больше %2 байт</translation>
    </message>
    <message>
        <source>файл «%1» в архиве зашифрован</source>
        <translation>файл «%1» в архиве зашифрован</translation>
    </message>
    <message>
        <source>файл «%1» в архиве повреждён</source>
        <translation>файл «%1» в архиве повреждён</translation>
    </message>
    <message>
        <source>файл «%1» сжат неизвестным способом</source>
        <translation>файл «%1» сжат неизвестным способом</translation>
    </message>
    <message>
        <source>файл не открывается (%1)</source>
        <translation>файл не открывается (%1)</translation>
    </message>
    <message>
        <source>файлы архива вместе больше %1 байт</source>
        <translation>файлы архива вместе больше %1 байт</translation>
    </message>
    <message>
        <source>это не архив пакета или архив повреждён (%1)</source>
        <translation>это не архив пакета или архив повреждён (%1)</translation>
    </message>
    <message>
        <source>это не пакет вопросов: корневой элемент «%1»</source>
        <translation>это не пакет вопросов: корневой элемент «%1»</translation>
    </message>
</context>
<context>
    <name>PackOpener</name>
    <message>
        <source>Пакет не открыт: %1</source>
        <translation>Пакет не открыт: %1</translation>
    </message>
</context>
<context>
    <name>PackPanel</name>
    <message>
        <source>[картинка: %1]</source>
        <translation>[картинка: %1]</translation>
    </message>
    <message>
        <source>Пакет вопросов</source>
        <translation>Пакет вопросов</translation>
    </message>
    <message>
        <source>Предыдущий раунд</source>
        <translation>Предыдущий раунд</translation>
    </message>
    <message>
        <source>Следующий раунд</source>
        <translation>Следующий раунд</translation>
    </message>
    <message>
        <source>Вопрос</source>
        <translation>Вопрос</translation>
    </message>
    <message>
        <source>Следующий вопрос списка</source>
        <translation>Следующий вопрос списка</translation>
    </message>
    <message>
        <source>Показать вопрос</source>
        <translation>Показать вопрос</translation>
    </message>
    <message>
        <source>Показать текст вопроса в зале</source>
        <translation>Показать текст вопроса в зале</translation>
    </message>
    <message>
        <source>Ответ на экран</source>
        <translation>Ответ на экран</translation>
    </message>
    <message>
        <source>Ставка</source>
        <translation>Ставка</translation>
    </message>
    <message>
        <source>Отдать вопрос</source>
        <translation>Отдать вопрос</translation>
    </message>
    <message>
        <source>Не выполнено: %1</source>
        <translation>Не выполнено: %1</translation>
    </message>
    <message>
        <source>Раунд %1</source>
        <translation>Раунд %1</translation>
    </message>
    <message>
        <source>(финал)</source>
        <translation>(финал)</translation>
    </message>
    <message>
        <source>вопросов в списке: %1</source>
        <translation>вопросов в списке: %1</translation>
    </message>
    <message>
        <source>вопрос %1 из %2</source>
        <translation>вопрос %1 из %2</translation>
    </message>
    <message>
        <source>Пакет вопросов не открыт</source>
        <translation>Пакет вопросов не открыт</translation>
    </message>
    <message>
        <source>Вопрос %1</source>
        <translation>Вопрос %1</translation>
    </message>
    <message>
        <source>(зал ещё не видит вопрос)</source>
        <translation>(зал ещё не видит вопрос)</translation>
    </message>
    <message>
        <source>Прочесть: %1</source>
        <translation>Прочесть: %1</translation>
    </message>
    <message>
        <source>Ответ:</source>
        <translation>Ответ:</translation>
    </message>
    <message>
        <source>Не принимается:</source>
        <translation>Не принимается:</translation>
    </message>
    <message>
        <source>Комментарий:</source>
        <translation>Комментарий:</translation>
    </message>
    <message>
        <source>Ведущему:</source>
        <translation>Ведущему:</translation>
    </message>
    <message>
        <source>Источники:</source>
        <translation>Источники:</translation>
    </message>
    <message>
        <source>Авторы:</source>
        <translation>Авторы:</translation>
    </message>
    <message>
        <source>Выберите вопрос в таблице.</source>
        <translation>Выберите вопрос в таблице.</translation>
    </message>
    <message>
        <source>Звучит: %1</source>
        <translation>Звучит: %1</translation>
    </message>
    <message>
        <source>Звук не удалось воспроизвести: %1</source>
        <translation>Звук не удалось воспроизвести: %1</translation>
    </message>
</context>
<context>
    <name>ProtocolPage</name>
    <message>
        <source>Текущий счет</source>
        <translation>Текущий счет</translation>
    </message>
    <message>
        <source>Сохранить</source>
        <translation>Сохранить</translation>
    </message>
    <message>
        <source>Протокол</source>
        <translation>Протокол</translation>
    </message>
    <message>
        <source>Сохранить изменения протокола?</source>
        <translation>Сохранить изменения протокола?</translation>
    </message>
    <message>
        <source>Не сохранять</source>
        <translation>Не сохранять</translation>
    </message>
    <message>
        <source>Отмена</source>
        <translation>Отмена</translation>
    </message>
    <message>
        <source>Протокол не сохранен: в строке %1 есть символ &quot;%2&quot; (U+%3), которого нет в кодировке Windows-1251.
Исправьте текст и сохраните снова.</source>
        <translation>Протокол не сохранен: в строке %1 есть символ &quot;%2&quot; (U+%3), которого нет в кодировке Windows-1251.
Исправьте текст и сохраните снова.</translation>
    </message>
</context>
<context>
    <name>QtGameTexts</name>
    <message>
        <source>фальстарт</source>
        <translation>фальстарт</translation>
    </message>
    <message>
        <source>отвечает команда</source>
        <translation>отвечает команда</translation>
    </message>
    <message>
        <source>отвечает</source>
        <translation>отвечает</translation>
    </message>
    <message>
        <source>продано</source>
        <translation>продано</translation>
    </message>
    <message>
        <source>Отвечает команда &quot;%1&quot; (кнопка %2). Ответ зачтен?</source>
        <translation>Отвечает команда &quot;%1&quot; (кнопка %2). Ответ зачтен?</translation>
    </message>
    <message>
        <source>Отвечает %1 (кнопка %2). Ответ зачтен?</source>
        <translation>Отвечает %1 (кнопка %2). Ответ зачтен?</translation>
    </message>
    <message>
        <source>Вопрос %1</source>
        <extracomment>The verdict box&apos;s caption; %1 is the reaction time, &quot;(123 ms)&quot;, or empty.</extracomment>
        <translation>Вопрос %1</translation>
    </message>
    <message>
        <source>БЛИЦ: Вопрос %1</source>
        <translation>БЛИЦ: Вопрос %1</translation>
    </message>
    <message>
        <source>Команда &quot;%1&quot; (кнопка %2) допустила фальстарт.</source>
        <translation>Команда &quot;%1&quot; (кнопка %2) допустила фальстарт.</translation>
    </message>
    <message>
        <source>Фальстарт</source>
        <translation>Фальстарт</translation>
    </message>
    <message>
        <source>Не удалось записать файл &quot;%1&quot;: %2</source>
        <translation>Не удалось записать файл &quot;%1&quot;: %2</translation>
    </message>
    <message>
        <source>кнопка %1</source>
        <translation>кнопка %1</translation>
    </message>
    <message>
        <source>(геймпад)</source>
        <translation>(геймпад)</translation>
    </message>
    <message>
        <source>(клавиатура)</source>
        <translation>(клавиатура)</translation>
    </message>
    <message>
        <source>(не может отвечать)</source>
        <translation>(не может отвечать)</translation>
    </message>
    <message>
        <source>одновременно — жребий</source>
        <translation>одновременно — жребий</translation>
    </message>
    <message>
        <source>мс</source>
        <extracomment>Unit of the gap between presses, &quot;+37.2 ms&quot;.</extracomment>
        <translation>мс</translation>
    </message>
    <message>
        <source>Да</source>
        <translation>Да</translation>
    </message>
    <message>
        <source>Нет</source>
        <translation>Нет</translation>
    </message>
    <message>
        <source>Отмена</source>
        <translation>Отмена</translation>
    </message>
    <message>
        <source>(онлайн)</source>
        <translation>(онлайн)</translation>
    </message>
</context>
<context>
    <name>RegistrationPage</name>
    <message>
        <source>Обнулить счет</source>
        <translation>Обнулить счет</translation>
    </message>
    <message>
        <source>Начальный капитал</source>
        <translation>Начальный капитал</translation>
    </message>
    <message>
        <source>Кнопка</source>
        <translation>Кнопка</translation>
    </message>
    <message>
        <source>Название команды</source>
        <translation>Название команды</translation>
    </message>
    <message>
        <source>представление команд</source>
        <translation>представление команд</translation>
    </message>
    <message>
        <source>Начать</source>
        <translation>Начать</translation>
    </message>
    <message>
        <source>Имя участника</source>
        <translation>Имя участника</translation>
    </message>
    <message>
        <source>представление участников</source>
        <translation>представление участников</translation>
    </message>
    <message>
        <source>Вопрос</source>
        <translation>Вопрос</translation>
    </message>
    <message>
        <source>Вы уверены, что хотите сбросить текущий счет?</source>
        <translation>Вы уверены, что хотите сбросить текущий счет?</translation>
    </message>
    <message>
        <source>Да</source>
        <translation>Да</translation>
    </message>
    <message>
        <source>Нет</source>
        <translation>Нет</translation>
    </message>
    <message>
        <source>Закончить</source>
        <translation>Закончить</translation>
    </message>
</context>
<context>
    <name>RemoteDesk</name>
    <message>
        <source>Поздно: ответ уже принят</source>
        <translation>Поздно: ответ уже принят</translation>
    </message>
    <message>
        <source>в этой игре нет кнопки &quot;Время!&quot;</source>
        <translation>в этой игре нет кнопки &quot;Время!&quot;</translation>
    </message>
    <message>
        <source>%1: ответ ведущего принят</source>
        <translation>%1: ответ ведущего принят</translation>
    </message>
    <message>
        <source>%1: фальстарт закрыт</source>
        <translation>%1: фальстарт закрыт</translation>
    </message>
    <message>
        <source>Поздно: фальстарт уже закрыт</source>
        <translation>Поздно: фальстарт уже закрыт</translation>
    </message>
    <message>
        <source>с консоли</source>
        <translation>с консоли</translation>
    </message>
    <message>
        <source>с этого пульта</source>
        <translation>с этого пульта</translation>
    </message>
    <message>
        <source>с другого пульта</source>
        <translation>с другого пульта</translation>
    </message>
    <message>
        <source>Поздно: ответ уже принят (%1)</source>
        <translation>Поздно: ответ уже принят (%1)</translation>
    </message>
    <message>
        <source>Поздно: ответ уже принят (%1, %2)</source>
        <translation>Поздно: ответ уже принят (%1, %2)</translation>
    </message>
    <message>
        <source>Поздно: фальстарт уже закрыт (%1)</source>
        <translation>Поздно: фальстарт уже закрыт (%1)</translation>
    </message>
    <message>
        <source>сначала дайте вердикт</source>
        <translation>сначала дайте вердикт</translation>
    </message>
    <message>
        <source>сначала закройте фальстарт</source>
        <translation>сначала закройте фальстарт</translation>
    </message>
    <message>
        <source>игра ещё не начата</source>
        <translation>игра ещё не начата</translation>
    </message>
</context>
<context>
    <name>ResultsWindow</name>
    <message>
        <source>Итоги</source>
        <translation>Итоги</translation>
    </message>
    <message>
        <source>Ни одного вопроса ещё не сыграно.</source>
        <translation>Ни одного вопроса ещё не сыграно.</translation>
    </message>
    <message>
        <source>Сохранить итоги…</source>
        <translation>Сохранить итоги…</translation>
    </message>
    <message>
        <source>Итоги на экране для зала</source>
        <translation>Итоги на экране для зала</translation>
    </message>
    <message>
        <source>Закрыть</source>
        <translation>Закрыть</translation>
    </message>
    <message>
        <source>Страница HTML (*.html)</source>
        <translation>Страница HTML (*.html)</translation>
    </message>
    <message>
        <source>PDF (*.pdf)</source>
        <translation>PDF (*.pdf)</translation>
    </message>
    <message>
        <source>Таблица CSV (*.csv)</source>
        <translation>Таблица CSV (*.csv)</translation>
    </message>
    <message>
        <source>JSON (*.json)</source>
        <translation>JSON (*.json)</translation>
    </message>
    <message>
        <source>Сохранить итоги</source>
        <translation>Сохранить итоги</translation>
    </message>
    <message>
        <source>итоги</source>
        <translation>итоги</translation>
    </message>
    <message>
        <source>Итоги не сохранены: %1</source>
        <translation>Итоги не сохранены: %1</translation>
    </message>
    <message>
        <source>Турнирная таблица CSV (*.csv)</source>
        <translation>Турнирная таблица CSV (*.csv)</translation>
    </message>
    <message>
        <source>запись игры повреждена, отчёт был бы неполон</source>
        <translation>запись игры повреждена, отчёт был бы неполон</translation>
    </message>
</context>
<context>
    <name>ResultsWords</name>
    <message>
        <source>ru</source>
        <comment>the language code of the saved reports: ru or en</comment>
        <translation>ru</translation>
    </message>
    <message>
        <source>Место</source>
        <translation>Место</translation>
    </message>
    <message>
        <source>Команда</source>
        <translation>Команда</translation>
    </message>
    <message>
        <source>Очки</source>
        <translation>Очки</translation>
    </message>
    <message>
        <source>Верно</source>
        <translation>Верно</translation>
    </message>
    <message>
        <source>Неверно</source>
        <translation>Неверно</translation>
    </message>
    <message>
        <source>Фальстарты</source>
        <translation>Фальстарты</translation>
    </message>
    <message>
        <source>Первым</source>
        <translation>Первым</translation>
    </message>
    <message>
        <source>Медиана</source>
        <translation>Медиана</translation>
    </message>
    <message>
        <source>Лучшее</source>
        <translation>Лучшее</translation>
    </message>
    <message>
        <source>Вопросы %1–%2</source>
        <translation>Вопросы %1–%2</translation>
    </message>
    <message>
        <source>%1 мс</source>
        <translation>%1 мс</translation>
    </message>
    <message>
        <source>Вопрос %1</source>
        <translation>Вопрос %1</translation>
    </message>
    <message>
        <source>Деньги</source>
        <translation>Деньги</translation>
    </message>
    <message>
        <source>Запись игры %1 сделана более новой версией buzzpanel (версия записи %2, эта программа читает до %3): итоги показаны только до строки %4, сохранить их нельзя.</source>
        <translation>Запись игры %1 сделана более новой версией buzzpanel (версия записи %2, эта программа читает до %3): итоги показаны только до строки %4, сохранить их нельзя.</translation>
    </message>
    <message>
        <source>Запись игры %1 повреждена: строка %2 не читается (повреждённых строк: %3). Итоги неполны; сохранить их нельзя, пока строка не исправлена или не удалена.</source>
        <translation>Запись игры %1 повреждена: строка %2 не читается (повреждённых строк: %3). Итоги неполны; сохранить их нельзя, пока строка не исправлена или не удалена.</translation>
    </message>
    <message>
        <source>Раунд: %1</source>
        <translation>Раунд: %1</translation>
    </message>
    <message>
        <source>Тема: %1</source>
        <translation>Тема: %1</translation>
    </message>
</context>
<context>
    <name>buzznet::LanServer</name>
    <message>
        <source>не удалось открыть порт %1: %2</source>
        <translation>не удалось открыть порт %1: %2</translation>
    </message>
    <message>
        <source>сервер слушает порт %1</source>
        <translation>сервер слушает порт %1</translation>
    </message>
    <message>
        <source>Ведущий выключил сервер</source>
        <translation>Ведущий выключил сервер</translation>
    </message>
    <message>
        <source>сервер остановлен</source>
        <translation>сервер остановлен</translation>
    </message>
    <message>
        <source>%1: неверный HTTP-запрос, соединение закрыто</source>
        <translation>%1: неверный HTTP-запрос, соединение закрыто</translation>
    </message>
    <message>
        <source>%1: запрос к чужому имени хоста отклонён</source>
        <translation>%1: запрос к чужому имени хоста отклонён</translation>
    </message>
    <message>
        <source>%1: WebSocket с чужой страницы отклонён</source>
        <translation>%1: WebSocket с чужой страницы отклонён</translation>
    </message>
    <message>
        <source>%1: соединений уже %2, новое закрыто</source>
        <translation>%1: соединений уже %2, новое закрыто</translation>
    </message>
    <message>
        <source>Сервер переполнен, попробуйте позже</source>
        <translation>Сервер переполнен, попробуйте позже</translation>
    </message>
    <message>
        <source>двоичный кадр</source>
        <translation>двоичный кадр</translation>
    </message>
    <message>
        <source>сообщение не для этого соединения</source>
        <translation>сообщение не для этого соединения</translation>
    </message>
    <message>
        <source>%1 отключился</source>
        <translation>%1 отключился</translation>
    </message>
    <message>
        <source>, соединение закрыто</source>
        <translation>, соединение закрыто</translation>
    </message>
    <message>
        <source>слишком много кадров</source>
        <translation>слишком много кадров</translation>
    </message>
    <message>
        <source>кадр больше 1 КиБ (%1 байт)</source>
        <translation>кадр больше 1 КиБ (%1 байт)</translation>
    </message>
    <message>
        <source>кадр не JSON-объект</source>
        <translation>кадр не JSON-объект</translation>
    </message>
    <message>
        <source>%1 подключено</source>
        <translation>%1 подключено</translation>
    </message>
    <message>
        <source>Сначала войдите в игру</source>
        <translation>Сначала войдите в игру</translation>
    </message>
    <message>
        <source>неизвестное сообщение &quot;%1&quot;</source>
        <translation>неизвестное сообщение &quot;%1&quot;</translation>
    </message>
    <message>
        <source>join без кода или строки</source>
        <translation>join без кода или строки</translation>
    </message>
    <message>
        <source>слишком много неверных попыток входа</source>
        <translation>слишком много неверных попыток входа</translation>
    </message>
    <message>
        <source>неверный код игры</source>
        <translation>неверный код игры</translation>
    </message>
    <message>
        <source>нет такой команды</source>
        <translation>нет такой команды</translation>
    </message>
    <message>
        <source>resume без токена</source>
        <translation>resume без токена</translation>
    </message>
    <message>
        <source>неизвестный токен, войдите заново</source>
        <translation>неизвестный токен, войдите заново</translation>
    </message>
    <message>
        <source>Вход с другого соединения</source>
        <translation>Вход с другого соединения</translation>
    </message>
    <message>
        <source>команды больше нет</source>
        <translation>команды больше нет</translation>
    </message>
    <message>
        <source>%1 вошёл в игру</source>
        <translation>%1 вошёл в игру</translation>
    </message>
    <message>
        <source>press без seq или pt</source>
        <translation>press без seq или pt</translation>
    </message>
    <message>
        <source>pong без id или pt</source>
        <translation>pong без id или pt</translation>
    </message>
    <message>
        <source>seen без номера</source>
        <translation>seen без номера</translation>
    </message>
    <message>
        <source>%1: запрос не пришёл за 5 с, соединение закрыто</source>
        <translation>%1: запрос не пришёл за 5 с, соединение закрыто</translation>
    </message>
    <message>
        <source>нет ответа</source>
        <translation>нет ответа</translation>
    </message>
    <message>
        <source>неверный код пульта ведущего</source>
        <translation>неверный код пульта ведущего</translation>
    </message>
    <message>
        <source>%1 подключён</source>
        <translation>%1 подключён</translation>
    </message>
    <message>
        <source>host без кода</source>
        <translation>host без кода</translation>
    </message>
    <message>
        <source>verdict без номера или ответа</source>
        <translation>verdict без номера или ответа</translation>
    </message>
    <message>
        <source>%1: запрос итогов с чужой страницы отклонён</source>
        <translation>%1: запрос итогов с чужой страницы отклонён</translation>
    </message>
    <message>
        <source>dismiss без номера</source>
        <translation>dismiss без номера</translation>
    </message>
    <message numerus="yes">
        <source>(ещё %n сообщений пропущено) </source>
        <translation>
            <numerusform>(ещё %n сообщение пропущено) </numerusform>
            <numerusform>(ещё %n сообщения пропущены) </numerusform>
            <numerusform>(ещё %n сообщений пропущено) </numerusform>
        </translation>
    </message>
</context>
<context>
    <name>buzznet::RelayListener</name>
    <message>
        <source>адрес сервера не понят; нужен wss://адрес</source>
        <translation>адрес сервера не понят; нужен wss://адрес</translation>
    </message>
    <message>
        <source>без шифрования (ws://) только к этой машине; нужен wss://</source>
        <translation>без шифрования (ws://) только к этой машине; нужен wss://</translation>
    </message>
    <message>
        <source>адрес сервера должен начинаться с wss://</source>
        <translation>адрес сервера должен начинаться с wss://</translation>
    </message>
    <message>
        <source>Игра по сети выключена</source>
        <translation>Игра по сети выключена</translation>
    </message>
    <message>
        <source>Сервер игры по сети: TLS: %1</source>
        <translation>Сервер игры по сети: TLS: %1</translation>
    </message>
    <message>
        <source>Сервер игры по сети не сохранил комнату: открыта новая, с новым кодом</source>
        <translation>Сервер игры по сети не сохранил комнату: открыта новая, с новым кодом</translation>
    </message>
    <message>
        <source>Игра по сети: комната открыта на %1</source>
        <translation>Игра по сети: комната открыта на %1</translation>
    </message>
    <message>
        <source>Игра по сети: связь с %1 восстановлена</source>
        <translation>Игра по сети: связь с %1 восстановлена</translation>
    </message>
    <message>
        <source>Комнату игры по сети занял другой пульт; игра по сети остановлена</source>
        <translation>Комнату игры по сети занял другой пульт; игра по сети остановлена</translation>
    </message>
    <message>
        <source>Сервер игры по сети не вернул комнату: будет открыта новая</source>
        <translation>Сервер игры по сети не вернул комнату: будет открыта новая</translation>
    </message>
    <message>
        <source>Сервер игры по сети отказал: %1</source>
        <translation>Сервер игры по сети отказал: %1</translation>
    </message>
    <message>
        <source>Сервер игры по сети прислал неверный кадр (%1); связь будет установлена заново</source>
        <translation>Сервер игры по сети прислал неверный кадр (%1); связь будет установлена заново</translation>
    </message>
    <message>
        <source>Связь с сервером игры по сети прервалась</source>
        <translation>Связь с сервером игры по сети прервалась</translation>
    </message>
    <message>
        <source>Сервер игры по сети %1 недоступен: %2</source>
        <translation>Сервер игры по сети %1 недоступен: %2</translation>
    </message>
    <message>
        <source>Сервер игры по сети молчит; связь будет установлена заново</source>
        <translation>Сервер игры по сети молчит; связь будет установлена заново</translation>
    </message>
</context>
</TS>
