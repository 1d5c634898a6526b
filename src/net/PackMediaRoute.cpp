/*
 * Serves the current question's pictures from memory, under paths made from the question's key and
 * a picture number. setPictures() replaces the key and the list together, and answer() compares a
 * request with that key, so paths of an earlier question get 404.
 */
#include "PackMediaRoute.h"

namespace buzznet {

// The letters keep the numbers apart: round 1, theme 12 gives "r1t12q0", while round 11, theme 2
// gives "r11t2q0". A negative round selects the list form.
QByteArray PackMediaRoute::keyOf(const buzz::PackQuestion& q) {
  if (q.round >= 0)
    return 'r' + QByteArray::number(q.round) + 't' + QByteArray::number(q.theme) + 'q' +
           QByteArray::number(q.question);
  return 'l' + QByteArray::number(q.number);
}

std::vector<std::string> PackMediaRoute::pictureNames(const buzz::PackQuestion& q) {
  std::vector<std::string> names;
  // Images without an entry take no number: two with entries become 0 and 1, and q.picture then
  // becomes 2.
  for (const buzz::pack::ContentItem& item : q.content)
    if (item.kind == buzz::pack::ContentItem::Kind::Image && !item.entry.empty())
      names.push_back(item.entry);
  if (!q.picture.empty()) names.push_back(q.picture);
  return names;
}

QByteArray PackMediaRoute::pathFor(const buzz::PackQuestion& question, int n) {
  return kPrefix + keyOf(question) + '/' + QByteArray::number(n);
}

QByteArray PackMediaRoute::contentTypeOf(const QByteArray& format) {
  const QByteArray f = format.toLower();
  if (f == "png") return "image/png";
  if (f == "jpeg" || f == "jpg") return "image/jpeg";
  if (f == "gif") return "image/gif";
  if (f == "webp") return "image/webp";
  if (f == "bmp") return "image/bmp";
  return {};
}

void PackMediaRoute::setPictures(const buzz::PackQuestion& question, QList<Picture> pictures) {
  if (pictures.size() > kMaxPictures) pictures.resize(kMaxPictures);
  for (Picture& p : pictures) {
    // Blanked, not removed: if picture 1 of three is too large, it answers 404 while 0 and 2 keep
    // their paths.
    if (p.body.size() > kMaxBytes || contentTypeOf(p.format).isEmpty()) p = {};
  }
  key_ = keyOf(question);
  pictures_ = std::move(pictures);
}

void PackMediaRoute::clear() {
  key_.clear();
  pictures_.clear();
}

PackMediaRoute::Answer PackMediaRoute::answer(const HttpRequest& request) const {
  const QByteArray origin = request.header("origin");
  if (!origin.isEmpty() && origin != "http://" + request.header("host"))
    return {403, "Forbidden", "text/plain", "forbidden\n"};
  const Answer missing{404, "Not Found", "text/plain", "not found\n"};
  if (key_.isEmpty()) return missing;
  // The closing slash makes the key match whole: "r0t1q1" does not accept a path for "r0t1q12".
  const QByteArray own = kPrefix + key_ + '/';
  const QByteArray path = request.path();
  if (!path.startsWith(own)) return missing;
  // "0" and "12" pass, "05" does not; three digits at most also keep toInt() from overflowing.
  const QByteArray n = path.mid(own.size());
  // Digits only, no sign, no leading zero: one spelling per picture.
  if (n.isEmpty() || n.size() > 3 || (n.size() > 1 && n[0] == '0')) return missing;
  for (char c : n)
    if (c < '0' || c > '9') return missing;
  const int i = n.toInt();
  if (i >= pictures_.size() || pictures_[i].body.isEmpty()) return missing;
  return {200, "OK", contentTypeOf(pictures_[i].format), pictures_[i].body};
}

}  // namespace buzznet
