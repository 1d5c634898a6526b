#pragma once

namespace buzz {

// The quiz master's answer to "Ответ зачтен?": "Да", "Нет", "Отмена".
enum class Verdict { Yes, No, Cancel };

}  // namespace buzz
