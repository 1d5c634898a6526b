/*
 * Turns the bytes of a content.xml into a QuestionPack in two passes. First Parser walks the XML
 * top down, package to round to theme to question, filling pack_ and setting each level's authors,
 * sources and comments aside in Info records. Then resolve() replaces the links and hands the
 * lists down, which has to wait because the global lists may stand after the rounds. Errors
 * collect in xml_: a method that fails records the problem there and returns, and run() turns it
 * into the result. Each loop must consume the child it is on with readText(), skip() or a loop of
 * its own, since nextChild() otherwise goes into that child.
 */
#include "SiqContentReader.h"

#include <QRegularExpression>
#include <algorithm>
#include <limits>

#include "GuardedXml.h"

namespace buzz::pack {

namespace {

using Code = PackError::Code;

std::string utf8(const QString& s) {
  return s.toStdString();
}

std::vector<std::string> utf8(const QStringList& list) {
  std::vector<std::string> out;
  out.reserve(static_cast<std::size_t>(list.size()));
  for (const QString& s : list) out.push_back(s.toStdString());
  return out;
}

// Authors and sources stay as written here, "@id" links included, until resolve() runs.
struct Info {
  QStringList authors;
  QStringList sources;
  QString comment;
  QString hostComment;
};

// What a level holds before links are resolved and lists inherited.
struct RawLevel {
  Info info;
};

// A price rule as version 4 writes a "cost" and version 5 a numberSet.
struct PriceRule {
  // At most one of the three members is set. A rule with none set stands for the cell's own price,
  // as range() makes of 0..0.
  std::optional<std::int32_t> fixed;
  std::optional<PriceRange> range;
  bool roundEnds = false;  // version 4's "0": the round's lowest or highest price
};

// Any other word, "1" and "yes" included, counts as false and is not an error.
bool isTrue(const QString& s) {
  return s.compare(u"true", Qt::CaseInsensitive) == 0;
}

class Parser {
 public:
  // `limits` and `findEntry` are kept as references, so both must outlive the parser; read()
  // ensures it by using the parser within one call.
  Parser(const QByteArray& bytes, const QString& file, const PackLimits& limits,
         const SiqContentReader::FindEntry& findEntry, SiqContentReader::GlobalList authors,
         SiqContentReader::GlobalList sources)
      : xml_(bytes, file, limits),
        file_(file),
        limits_(limits),
        findEntry_(findEntry),
        globalAuthors_(std::move(authors)),
        globalSources_(std::move(sources)) {}

  // Good for one call, as it moves pack_ out at the end. A recorded failure is checked before the
  // empty round list, so a broken file is reported as such and not as NoRounds.
  PackResult<QuestionPack> run() {
    if (!xml_.readRoot()) return xml_.error();
    if (xml_.name() != u"package") {
      xml_.fail(Code::NotAPackage, xml_.name().toString());
      return xml_.error();
    }
    readPackage();
    if (xml_.failed()) return xml_.error();
    if (pack_.rounds.empty()) {
      PackError e;
      e.code = Code::NoRounds;
      e.file = file_;
      return e;
    }
    resolve();
    return std::move(pack_);
  }

 private:
  // --- numbers

  std::optional<std::int32_t> toInt(const QString& s) {
    // Empty text fails like any other non-number, so callers test for a missing optional attribute
    // before they come here.
    bool ok = false;
    const int v = s.toInt(&ok);
    if (!ok) {
      xml_.fail(Code::BadValue, s);
      return std::nullopt;
    }
    return v;
  }

  // "hh:mm:ss", "hh:mm:ss.fff" or "d.hh:mm:ss" (a .NET TimeSpan), in ms.
  std::optional<std::int32_t> timeSpan(const QString& s) {
    // Days and fraction are optional groups; when absent they capture empty text, which becomes 0
    // below.
    static const QRegularExpression re(
        QStringLiteral(R"(^(?:(\d{1,2})\.)?(\d{1,2}):(\d{1,2}):(\d{1,2})(?:\.(\d{1,7}))?$)"));
    const auto m = re.match(s);
    if (!m.hasMatch()) {
      xml_.fail(Code::BadValue, s);
      return std::nullopt;
    }
    const qint64 days = m.captured(1).toLongLong();
    const qint64 h = m.captured(2).toLongLong();
    const qint64 min = m.captured(3).toLongLong();
    const qint64 sec = m.captured(4).toLongLong();
    // Padding on the right and cutting to three digits gives milliseconds: "5" becomes "5000",
    // then "500"; "0625" becomes "062", so finer digits are dropped and not rounded.
    const QString frac = (m.captured(5) + QStringLiteral("000")).left(3);
    // "00:01:30.5" gives 1 * 60 * 1000 + 30 * 1000 + 500 = 90500. The regular expression holds the
    // parts to two digits, so the 64-bit sum cannot overflow.
    const qint64 ms = ((days * 24 + h) * 60 + min) * 60 * 1000 + sec * 1000 + frac.toLongLong();
    // Hours have no check of their own; the total is capped at one day instead. "24:00:00" and
    // "1.00:00:00" pass, "24:00:01" fails. The cap of 86400000 ms also makes the cast to 32 bits
    // lossless.
    if (min > 59 || sec > 59 || ms > 24LL * 3600 * 1000) {
      xml_.fail(Code::BadValue, s);
      return std::nullopt;
    }
    return static_cast<std::int32_t>(ms);
  }

  // Version 4's atom time: seconds, -1 for "do not wait".
  void atomTime(const QString& s, ContentItem& item) {
    bool ok = false;
    const double secs = s.toDouble(&ok);
    if (!ok || secs < -1 || secs > 24 * 3600) {
      xml_.fail(Code::BadValue, s);
      return;
    }
    // Any accepted negative number, -0.5 as well as -1, means not waiting. Zero changes nothing,
    // so the item keeps its defaults; 2.5 becomes 2500 ms.
    if (secs < 0) {
      item.waitForFinish = false;
    } else if (secs > 0) {
      item.durationMs = static_cast<std::int32_t>(secs * 1000);
    }
  }

  // "300", "[100;500]" or "[100;500]/100".
  std::optional<PriceRule> priceText(const QString& s) {
    static const QRegularExpression re(
        QStringLiteral(R"(^\[\s*(-?\d+)\s*;\s*(-?\d+)\s*\](?:\s*/\s*(\d+))?$)"));
    PriceRule rule;
    const auto m = re.match(s);
    if (m.hasMatch()) {
      // `c` starts true because the step is optional and its conversion may never run. The other
      // two are always converted, and a number too big for 32 bits leaves its flag false and fails
      // the text.
      bool a = false, b = false, c = true;
      PriceRange r;
      r.minimum = m.captured(1).toInt(&a);
      r.maximum = m.captured(2).toInt(&b);
      if (!m.captured(3).isEmpty()) r.step = m.captured(3).toInt(&c);
      if (!a || !b || !c || r.minimum > r.maximum) {
        xml_.fail(Code::BadValue, s);
        return std::nullopt;
      }
      return range(r);
    }
    const auto v = toInt(s);
    if (!v) return std::nullopt;
    // A bare "0" asks for the round's lowest or highest price, while "[0;0]" went through range()
    // above and means the cell's own price.
    if (*v == 0) {
      rule.roundEnds = true;
    } else {
      rule.fixed = *v;
    }
    return rule;
  }

  // Folds a range with equal ends into a fixed price: 300..300 becomes fixed 300, 100..500 stays a
  // range. Both the bracketed text and the numberSet come through here, so the two spellings give
  // the same rule.
  static PriceRule range(const PriceRange& r) {
    PriceRule rule;
    if (r.minimum == r.maximum) {
      if (r.minimum != 0) rule.fixed = r.minimum;  // 0..0: the cell's own price
    } else {
      rule.range = r;
    }
    return rule;
  }

  // --- levels

  template <typename T>
  bool counted(std::vector<T>& list, int limit, const char* what) {
    // Called before an element is added, so a limit of 3 lets three in and fails on the fourth.
    // Too many is an error for the whole package; nothing is cut off silently.
    if (static_cast<qint64>(list.size()) >= limit) {
      xml_.fail(Code::TooManyItems, QString::fromLatin1(what), limit);
      return false;
    }
    return true;
  }

  void readPackage() {
    const QString version = xml_.attribute(u"version");
    // A missing version is read as 4. The dot in the prefix test keeps "40" from passing as
    // version 4. The number set here decides later where a question's type is looked for.
    if (version.isEmpty() || version == u"4" || version.startsWith(u"4.")) {
      pack_.formatVersion = 4;
    } else if (version == u"5" || version.startsWith(u"5.")) {
      pack_.formatVersion = 5;
    } else {
      xml_.fail(Code::UnsupportedVersion, version);
      return;
    }
    pack_.name = utf8(xml_.attribute(u"name"));
    pack_.id = utf8(xml_.attribute(u"id"));
    pack_.date = utf8(xml_.attribute(u"date"));
    pack_.publisher = utf8(xml_.attribute(u"publisher"));
    pack_.difficulty = utf8(xml_.attribute(u"difficulty"));
    const QString logo = xml_.attribute(u"logo");
    // A logo without the leading "@" is ignored. With it, the picture must be in the archive, or
    // media() records MissingMedia and the package is refused.
    if (!logo.isEmpty() && logo.startsWith(u'@')) {
      pack_.logoEntry = utf8(media(logo.mid(1), ContentItem::Kind::Image));
    }
    while (xml_.nextChild()) {
      const auto n = xml_.name();
      if (n == u"tags") {
        while (xml_.nextChild()) {
          if (xml_.name() == u"tag" && counted(pack_.tags, limits_.maxItemsPerQuestion, "tag")) {
            pack_.tags.push_back(utf8(xml_.readText()));
          } else {
            xml_.skip();
          }
        }
      } else if (n == u"info") {
        readInfo(packInfo_);
      } else if (n == u"rounds") {
        while (xml_.nextChild()) {
          if (xml_.name() == u"round" && counted(pack_.rounds, limits_.maxRounds, "round")) {
            readRound();
          } else {
            xml_.skip();
          }
        }
      } else if (n == u"global") {
        readGlobal();
      } else {
        xml_.skip();
      }
    }
  }

  void readGlobal() {
    while (xml_.nextChild()) {
      const bool authors = xml_.name() == u"authors";
      const bool sources = xml_.name() == u"sources";
      if (!authors && !sources) {
        xml_.skip();
        continue;
      }
      // Adds to the lists given to the constructor; an id already there gets the new text.
      auto& list = authors ? globalAuthors_ : globalSources_;
      while (xml_.nextChild()) {
        const QString id = xml_.attribute(u"id");
        const QString text = xml_.readText(true);
        if (list.size() >= limits_.maxQuestions) {
          xml_.fail(Code::TooManyItems,
                    authors ? QStringLiteral("author") : QStringLiteral("source"),
                    limits_.maxQuestions);
          return;
        }
        // An entry without an id is dropped, as no link could name it, and does not count towards
        // the limit.
        if (!id.isEmpty()) list.insert(id, text);
      }
    }
  }

  void readInfo(Info& info) {
    while (xml_.nextChild()) {
      const auto n = xml_.name();
      if (n == u"authors" || n == u"sources") {
        QStringList& list = n == u"authors" ? info.authors : info.sources;
        while (xml_.nextChild()) {
          // The check comes before the text is read: empty entries are not stored or counted, but
          // once the list is full even an empty one more is an error.
          if (list.size() >= limits_.maxItemsPerQuestion) {
            xml_.fail(Code::TooManyItems, xml_.name().toString(), limits_.maxItemsPerQuestion);
            return;
          }
          const QString text = xml_.readText();
          if (!text.isEmpty()) list.append(text);
        }
      } else if (n == u"comments") {
        info.comment = xml_.readText();
      } else if (n == u"showmanComments") {
        info.hostComment = xml_.readText();
      } else {
        xml_.skip();
      }
    }
  }

  void readRound() {
    Round& round = pack_.rounds.emplace_back();
    // These three grow together with pack_.rounds, and readTheme() and readQuestion() do the same
    // one level down. resolve() uses one set of indexes for both sides, so adding to the pack
    // without adding here would pair levels with the wrong Info or read past the end.
    roundInfo_.emplace_back();
    themeInfo_.emplace_back();
    questionInfo_.emplace_back();
    round.name = utf8(xml_.attribute(u"name"));
    round.final = xml_.attribute(u"type") == u"final";
    while (xml_.nextChild()) {
      if (xml_.name() == u"info") {
        readInfo(roundInfo_.back());
      } else if (xml_.name() == u"themes") {
        while (xml_.nextChild()) {
          if (xml_.name() == u"theme" &&
              counted(round.themes, limits_.maxThemesPerRound, "theme")) {
            readTheme(round);
          } else {
            xml_.skip();
          }
        }
      } else {
        xml_.skip();
      }
    }
    if (xml_.failed()) return;
    // Version 4's "cost 0" of a secret question: the round's lowest or highest.
    std::int32_t lo = std::numeric_limits<std::int32_t>::max();
    std::int32_t hi = std::numeric_limits<std::int32_t>::min();
    for (const Theme& t : round.themes) {
      for (const Question& q : t.questions) {
        lo = std::min(lo, q.price);
        hi = std::max(hi, q.price);
      }
    }
    // Each entry was added for a question whose `secret` is set, so the dereference holds. With
    // prices from 100 to 500 the choice becomes {100, 500, 0}; if all are 300, the price is fixed
    // at 300.
    for (auto& [theme, question] : roundEnds_) {
      SecretQuestion& s = *round.themes[theme].questions[question].secret;
      if (lo == hi) {
        s.price = lo;
      } else {
        s.choice = PriceRange{lo, hi, 0};
      }
    }
    // The indexes belong to this round's themes; left in place they would be applied to the next
    // round.
    roundEnds_.clear();
  }

  void readTheme(Round& round) {
    Theme& theme = round.themes.emplace_back();
    themeInfo_.back().emplace_back();
    questionInfo_.back().emplace_back();
    theme.name = utf8(xml_.attribute(u"name"));
    while (xml_.nextChild()) {
      if (xml_.name() == u"info") {
        readInfo(themeInfo_.back().back());
      } else if (xml_.name() == u"questions") {
        while (xml_.nextChild()) {
          if (xml_.name() != u"question") {
            xml_.skip();
            continue;
          }
          if (!counted(theme.questions, limits_.maxQuestionsPerTheme, "question")) return;
          // Two limits apply: counted() holds this theme's questions, and questions_ runs on over
          // the whole package.
          if (++questions_ > limits_.maxQuestions) {
            xml_.fail(Code::TooManyItems, QStringLiteral("question"), limits_.maxQuestions);
            return;
          }
          // The theme was just appended, so its index is the last one; readQuestion() needs it for
          // roundEnds_.
          readQuestion(theme, round.themes.size() - 1);
        }
      } else {
        xml_.skip();
      }
    }
  }

  void readQuestion(Theme& theme, std::size_t themeIndex) {
    // The references to the new question and its Info stay valid because nothing more is appended
    // to either vector until this method returns.
    Question& q = theme.questions.emplace_back();
    Info& info = questionInfo_.back().back().emplace_back();
    const QString price = xml_.attribute(u"price");
    // A missing price leaves the model's default, while one that is present but not a number fails
    // the package.
    if (!price.isEmpty()) {
      const auto v = toInt(price);
      if (!v) return;
      q.price = *v;
    }
    std::optional<PriceRule> secretPrice;
    // Must run before the children are read: readParams() takes theme, receiver and price only if
    // q.secret already exists.
    if (pack_.formatVersion >= 5) setKindV5(q, xml_.attribute(u"type"));
    while (xml_.nextChild()) {
      const auto n = xml_.name();
      // In version 5 the kind came from the attribute above, so a "type" element there is skipped.
      if (n == u"type" && pack_.formatVersion == 4) {
        readTypeV4(q, secretPrice);
      } else if (n == u"scenario") {
        readScenario(q);
      } else if (n == u"params") {
        readParams(q, secretPrice);
      } else if (n == u"right" || n == u"wrong") {
        auto& list = n == u"right" ? q.rightAnswers : q.wrongAnswers;
        while (xml_.nextChild()) {
          if (!counted(list, limits_.maxItemsPerQuestion, "answer")) return;
          const QString text = xml_.readText();
          if (!text.isEmpty()) list.push_back(utf8(text));
        }
      } else if (n == u"info") {
        readInfo(info);
      } else {
        xml_.skip();
      }
    }
    if (xml_.failed()) return;
    // The price rule is applied once all children are read. An empty rule clears both fields,
    // leaving the cell's own price; a round-ends rule is noted by index, since the round's prices
    // are not all known yet.
    if (q.secret && secretPrice) {
      q.secret->price = secretPrice->fixed;
      q.secret->choice = secretPrice->range;
      if (secretPrice->roundEnds) {
        roundEnds_.emplace_back(themeIndex, theme.questions.size() - 1);
      }
    }
    q.comment = utf8(info.comment);
    q.hostComment = utf8(info.hostComment);
  }

  void setKindV5(Question& q, const QString& type) {
    // The written name is kept for every kind but Simple, so a question of kind Other still tells
    // what it was.
    q.typeName = utf8(type);
    if (type.isEmpty() || type == u"simple") {
      q.kind = Question::Kind::Simple;
      q.typeName.clear();
    } else if (type == u"stake") {
      q.kind = Question::Kind::Stake;
    } else if (type == u"noRisk") {
      q.kind = Question::Kind::NoRisk;
    } else if (type == u"secret" || type == u"secretPublicPrice" || type == u"secretNoQuestion") {
      q.kind = Question::Kind::Secret;
      SecretQuestion& s = q.secret.emplace();
      // The last branch can be reached by "secretNoQuestion" alone, as the test above lets in just
      // three names.
      s.disclosure = type == u"secret"              ? SecretQuestion::Disclosure::AfterTransfer
                     : type == u"secretPublicPrice" ? SecretQuestion::Disclosure::BeforeTransfer
                                                    : SecretQuestion::Disclosure::NoQuestion;
    } else {
      q.kind = Question::Kind::Other;
    }
  }

  void readTypeV4(Question& q, std::optional<PriceRule>& secretPrice) {
    const QString type = xml_.attribute(u"name");
    q.typeName = utf8(type);
    if (type.isEmpty() || type == u"simple") {
      q.kind = Question::Kind::Simple;
      q.typeName.clear();
    } else if (type == u"auction") {
      q.kind = Question::Kind::Stake;
    } else if (type == u"sponsored") {
      q.kind = Question::Kind::NoRisk;
    } else if (type == u"cat" || type == u"bagcat") {
      q.kind = Question::Kind::Secret;
      // Creating the secret here is what makes the params below count; for other kinds they are
      // read and dropped.
      q.secret.emplace();
    } else {
      q.kind = Question::Kind::Other;
    }
    while (xml_.nextChild()) {
      if (xml_.name() != u"param") {
        xml_.skip();
        continue;
      }
      const QString name = xml_.attribute(u"name");
      const QString value = xml_.readText();
      if (!q.secret || xml_.failed()) continue;
      if (name == u"theme") {
        q.secret->theme = utf8(value);
      } else if (name == u"cost") {
        secretPrice = priceText(value);
      } else if (name == u"self") {
        // Any value but "true" excludes the current player; without this param the default of
        // SecretQuestion stands.
        q.secret->receiver =
            isTrue(value) ? SecretQuestion::Receiver::Any : SecretQuestion::Receiver::ExceptCurrent;
      } else if (name == u"knows") {
        // An unknown word is not an error and is taken as disclosure after the transfer.
        q.secret->disclosure = value == u"before"  ? SecretQuestion::Disclosure::BeforeTransfer
                               : value == u"never" ? SecretQuestion::Disclosure::NoQuestion
                                                   : SecretQuestion::Disclosure::AfterTransfer;
      }
    }
  }

  void readParams(Question& q, std::optional<PriceRule>& secretPrice) {
    while (xml_.nextChild()) {
      if (xml_.name() != u"param") {
        xml_.skip();
        continue;
      }
      const QString name = xml_.attribute(u"name");
      const QString type = xml_.attribute(u"type");
      // The param's type picks the form: content items, a number range, or plain text for whatever
      // else is written, a missing type included.
      if (type == u"content") {
        if (name == u"question" || name == u"answer") {
          readItems(name == u"question" ? q.content : q.answerContent);
        } else {
          xml_.skip();  // a content the console has no place for
        }
      } else if (type == u"numberSet") {
        std::optional<PriceRule> rule;
        while (xml_.nextChild()) {
          // The first numberSet counts and later ones are skipped.
          if (xml_.name() == u"numberSet" && !rule) {
            PriceRange r;
            const QString loText = xml_.attribute(u"minimum");
            const auto lo = toInt(loText);
            const auto hi = toInt(xml_.attribute(u"maximum"));
            const QString stepText = xml_.attribute(u"step");
            // The step may be missing and is then 0. The minimum and maximum may not: empty text
            // fails in toInt().
            const auto step = stepText.isEmpty() ? std::optional<std::int32_t>(0) : toInt(stepText);
            xml_.skip();
            if (!lo || !hi || !step) return;
            r.minimum = *lo;
            r.maximum = *hi;
            r.step = *step;
            if (r.minimum > r.maximum || r.step < 0) {
              xml_.fail(Code::BadValue, loText);
              return;
            }
            rule = range(r);
          } else {
            xml_.skip();
          }
        }
        // The range has been checked by now even if the question is not secret, so a bad one fails
        // the package wherever it stands.
        if (name == u"price" && q.secret) secretPrice = rule;
      } else {
        const QString value = xml_.readText();
        if (!q.secret) continue;
        if (name == u"theme") {
          q.secret->theme = utf8(value);
        } else if (name == u"selectionMode") {
          q.secret->receiver = value == u"any" ? SecretQuestion::Receiver::Any
                                               : SecretQuestion::Receiver::ExceptCurrent;
        } else if (name == u"price") {
          secretPrice = priceText(value);
        }
      }
    }
  }

  // --- content

  static QString folder(ContentItem::Kind kind) {
    switch (kind) {
      case ContentItem::Kind::Image:
        return QStringLiteral("Images");
      case ContentItem::Kind::Audio:
        return QStringLiteral("Audio");
      case ContentItem::Kind::Video:
        return QStringLiteral("Video");
      case ContentItem::Kind::Html:
        return QStringLiteral("Html");
      case ContentItem::Kind::Text:
        break;
    }
    return {};
  }

  // The entry a question's media name stands for, or a failure.
  QString media(const QString& written, ContentItem::Kind kind) {
    // The name is tried as written first, then percent-decoded, so an entry whose real name
    // contains "%20" wins over one with a space.
    QStringList names{written};
    const QString decoded = QString::fromUtf8(QByteArray::fromPercentEncoding(written.toUtf8()));
    if (decoded != written) names.append(decoded);
    static const QStringList kFolders{QStringLiteral("Images"), QStringLiteral("Audio"),
                                      QStringLiteral("Video"), QStringLiteral("Html")};
    QStringList candidates;
    for (const QString& n : names) {
      // For an image "a%20b.jpg" the order is "Images/a%20b.jpg", the bare name, then the name in
      // each of the four folders, and after that the same for "a b.jpg". The kind's own folder
      // comes first, so files of one name in two folders do not get mixed up.
      candidates.append(folder(kind) + u'/' + n);
      candidates.append(n);
      for (const QString& f : kFolders) candidates.append(f + u'/' + n);
    }
    for (const QString& c : candidates) {
      // The result is the archive's own name for the entry, not the candidate, so it can be used
      // to read the entry later.
      if (auto found = findEntry_(c)) return *found;
    }
    xml_.fail(Code::MissingMedia, written);
    return {};
  }

  // Needs item.kind to be set, as the folder search depends on it. Something outside the package
  // is stored as a URL exactly as written, with no lookup.
  bool mediaItem(ContentItem& item, const QString& value, bool inPackage) {
    if (inPackage) {
      item.entry = utf8(media(value, item.kind));
      // media() returns empty text on failure, so success is read from xml_.
      return !xml_.failed();
    }
    item.url = utf8(value);
    return true;
  }

  void readScenario(Question& q) {
    bool answer = false;
    while (xml_.nextChild()) {
      if (xml_.name() != u"atom") {
        xml_.skip();
        continue;
      }
      const QString type = xml_.attribute(u"type");
      const QString time = xml_.attribute(u"time");
      const QString value = xml_.readText();
      if (xml_.failed()) return;
      if (type == u"marker") {
        // The marker is no content itself: atoms before it form the question, those after it the
        // answer. A second marker changes nothing.
        answer = true;
        continue;
      }
      auto& list = answer ? q.answerContent : q.content;
      // Question and answer are separate lists, so each may reach the limit.
      if (!counted(list, limits_.maxItemsPerQuestion, "atom")) return;
      ContentItem item;
      if (!time.isEmpty()) atomTime(time, item);
      if (type.isEmpty() || type == u"text") {
        item.kind = ContentItem::Kind::Text;
      } else if (type == u"say" || type == u"oral") {
        item.kind = ContentItem::Kind::Text;
        item.placement = ContentItem::Placement::Replic;
      } else if (type == u"image") {
        item.kind = ContentItem::Kind::Image;
      } else if (type == u"voice" || type == u"audio") {
        item.kind = ContentItem::Kind::Audio;
        // Version 4 atoms have no placement of their own here, so sound is put in the background
        // by its type; readItems() goes by the placement attribute instead.
        item.placement = ContentItem::Placement::Background;
      } else if (type == u"video") {
        item.kind = ContentItem::Kind::Video;
      } else {
        xml_.fail(Code::BadContent, type);
        return;
      }
      if (item.kind == ContentItem::Kind::Text) {
        item.text = utf8(value);
      } else {
        // "@cat.jpg" is looked up in the archive as "cat.jpg"; without the "@" the value is taken
        // as a URL.
        const bool inPackage = value.startsWith(u'@');
        if (!mediaItem(item, inPackage ? value.mid(1) : value, inPackage)) return;
      }
      list.push_back(std::move(item));
    }
  }

  void readItems(std::vector<ContentItem>& list) {
    while (xml_.nextChild()) {
      if (xml_.name() != u"item") {
        xml_.skip();
        continue;
      }
      if (!counted(list, limits_.maxItemsPerQuestion, "item")) return;
      const QString type = xml_.attribute(u"type");
      const QString placement = xml_.attribute(u"placement");
      const QString duration = xml_.attribute(u"duration");
      const QString wait = xml_.attribute(u"waitForFinish");
      // Version 5 marks a packaged file with this attribute, so the value is passed on whole, with
      // no "@" to strip.
      const bool isRef = isTrue(xml_.attribute(u"isRef"));
      const QString value = xml_.readText();
      if (xml_.failed()) return;
      ContentItem item;
      if (type.isEmpty() || type == u"text") {
        item.kind = ContentItem::Kind::Text;
      } else if (type == u"image") {
        item.kind = ContentItem::Kind::Image;
      } else if (type == u"audio") {
        item.kind = ContentItem::Kind::Audio;
      } else if (type == u"video") {
        item.kind = ContentItem::Kind::Video;
      } else if (type == u"html") {
        item.kind = ContentItem::Kind::Html;
      } else {
        xml_.fail(Code::BadContent, type);
        return;
      }
      // A missing placement or "screen" keeps the item's default; an unknown word is an error.
      if (placement == u"replic") {
        item.placement = ContentItem::Placement::Replic;
      } else if (placement == u"background") {
        item.placement = ContentItem::Placement::Background;
      } else if (!placement.isEmpty() && placement != u"screen") {
        xml_.fail(Code::BadValue, placement);
        return;
      }
      if (!duration.isEmpty()) {
        const auto ms = timeSpan(duration);
        if (!ms) return;
        // A zero duration is treated as none given, as atomTime() does with 0.
        if (*ms > 0) item.durationMs = *ms;
      }
      if (!wait.isEmpty()) item.waitForFinish = isTrue(wait);
      if (item.kind == ContentItem::Kind::Text) {
        item.text = utf8(value);
      } else if (!mediaItem(item, value, isRef)) {
        return;
      }
      list.push_back(std::move(item));
    }
  }

  // --- links and inheritance

  static QStringList resolved(const QStringList& written, const SiqContentReader::GlobalList& g) {
    QStringList out;
    for (const QString& s : written) {
      if (!s.startsWith(u'@')) {
        out.append(s);
        continue;
      }
      const QString link = s.mid(1);
      // Splits at the first "#": with a1 listed as "Atlas", "@a1#p. 12" becomes "Atlas, p. 12",
      // while "@a1" and "@a1#" become "Atlas".
      const qsizetype hash = link.indexOf(u'#');
      const QString id = hash < 0 ? link : link.left(hash);
      const QString rule = hash < 0 ? QString() : link.mid(hash + 1).trimmed();
      const auto it = g.constFind(id);
      if (it == g.constEnd()) {
        out.append(s);  // an id the package does not list: shown as written
      } else {
        out.append(rule.isEmpty() ? *it : *it + QStringLiteral(", ") + rule);
      }
    }
    return out;
  }

  void level(const Info& info, const std::vector<std::string>& parentAuthors,
             const std::vector<std::string>& parentSources, std::vector<std::string>& authors,
             std::vector<std::string>& sources) const {
    // A level's own list replaces the parent's and is not merged with it. The parent's list is
    // already resolved, so it is copied as it is.
    authors = info.authors.isEmpty() ? parentAuthors : utf8(resolved(info.authors, globalAuthors_));
    sources = info.sources.isEmpty() ? parentSources : utf8(resolved(info.sources, globalSources_));
  }

  // Runs top down, because each level() call copies from the parent's finished lists. Question
  // comments are not set here, as readQuestion() has already stored them.
  void resolve() {
    pack_.comment = utf8(packInfo_.comment);
    pack_.authors = utf8(resolved(packInfo_.authors, globalAuthors_));
    pack_.sources = utf8(resolved(packInfo_.sources, globalSources_));
    for (std::size_t r = 0; r < pack_.rounds.size(); ++r) {
      Round& round = pack_.rounds[r];
      round.comment = utf8(roundInfo_[r].comment);
      level(roundInfo_[r], pack_.authors, pack_.sources, round.authors, round.sources);
      for (std::size_t t = 0; t < round.themes.size(); ++t) {
        Theme& theme = round.themes[t];
        theme.comment = utf8(themeInfo_[r][t].comment);
        level(themeInfo_[r][t], round.authors, round.sources, theme.authors, theme.sources);
        for (std::size_t i = 0; i < theme.questions.size(); ++i) {
          Question& q = theme.questions[i];
          level(questionInfo_[r][t][i], theme.authors, theme.sources, q.authors, q.sources);
        }
      }
    }
  }

  GuardedXml xml_;
  QString file_;
  const PackLimits& limits_;
  const SiqContentReader::FindEntry& findEntry_;
  SiqContentReader::GlobalList globalAuthors_;
  SiqContentReader::GlobalList globalSources_;
  QuestionPack pack_;
  Info packInfo_;
  std::vector<Info> roundInfo_;
  std::vector<std::vector<Info>> themeInfo_;
  std::vector<std::vector<std::vector<Info>>> questionInfo_;
  // Indexes and not pointers, since the vectors of themes and questions may move their elements
  // while they grow.
  std::vector<std::pair<std::size_t, std::size_t>> roundEnds_;  // (theme, question)
  qint64 questions_ = 0;
};

}  // namespace

SiqContentReader::SiqContentReader(QString file, PackLimits limits, FindEntry findEntry)
    : file_(std::move(file)), limits_(limits), findEntry_(std::move(findEntry)) {}

// Each call gets a new Parser with its own copy of the global lists, so entries found inside one
// content.xml do not stay for the next read. The setters must be called before this.
PackResult<QuestionPack> SiqContentReader::read(const QByteArray& contentXml) const {
  Parser parser(contentXml, file_, limits_, findEntry_, authors_, sources_);
  return parser.run();
}

PackResult<SiqContentReader::GlobalList> SiqContentReader::readGlobalList(
    const QByteArray& xml, const QString& file, const PackLimits& limits) {
  GuardedXml reader(xml, file, limits);
  GlobalList list;
  if (!reader.readRoot()) return reader.error();
  // Depth-first: an element with an id takes the words of everything inside it.
  std::vector<int> open;  // nesting of elements without an id
  // nextChild() returning false means the current element has ended. With `open` not empty that
  // was an element without an id, so one level is popped; with it empty the root has ended. For a
  // root holding a group that holds entry "a", the group is pushed, "a" is stored, the first false
  // pops the group and the second ends the loop.
  while (!reader.failed()) {
    if (!reader.nextChild()) {
      if (reader.failed() || open.empty()) break;
      open.pop_back();
      continue;
    }
    const QString id = reader.attribute(u"id");
    if (id.isEmpty()) {
      // Just the depth matters; the value pushed is not read.
      open.push_back(0);
      continue;
    }
    // Consumes the whole element, so nothing is pushed for it and ids nested inside do not become
    // entries of their own.
    QString text = reader.readText(true);
    if (list.size() >= limits.maxQuestions) {
      reader.fail(PackError::Code::TooManyItems, id, limits.maxQuestions);
      break;
    }
    list.insert(id, text);
  }
  if (reader.failed()) return reader.error();
  return list;
}

}  // namespace buzz::pack
