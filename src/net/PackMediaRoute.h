#pragma once

#include <QByteArray>
#include <QList>
#include <string>
#include <vector>

#include "HttpRequest.h"
#include "engine/PackView.h"

namespace buzznet {

// "/pack/media/<question>/<n>" on the LAN server: the pictures of the
// question the hall sees now, for the board page. The console puts them in
// (already read within their bounds and checked as pictures) whenever the
// question changes, and takes them out when the hall no longer sees it, so
// only those few pictures are reachable; a request's path is only compared
// with the current question's own paths, never used to find a file.
//
// <question> names the cell ("r0t1q2") or the list's place ("l4"), so a board
// never shows a picture of the question before; <n> counts the question's
// pictures from 0 in the order HallFrame lists them. Foreign Origins are
// refused as on "/results.json".
class PackMediaRoute {
 public:
  static constexpr const char* kPrefix = "/pack/media/";
  // A picture at most this large is served; the console reads no more.
  static constexpr qint64 kMaxBytes = 16LL << 20;
  // At most this many pictures of one question are served.
  static constexpr int kMaxPictures = 16;

  struct Picture {
    QByteArray format;  // as QImageReader found it in the bytes: "png", "jpeg"...
    QByteArray body;
  };
  struct Answer {
    int status = 200;
    QByteArray reason;
    QByteArray contentType;
    QByteArray body;
  };

  // The pictures of question served, in their numbers' order: its content's
  // pictures inside the package, then a list's picture file.
  static std::vector<std::string> pictureNames(const buzz::PackQuestion& question);
  // The path of the question's picture number n.
  static QByteArray pathFor(const buzz::PackQuestion& question, int n);
  // The content type a picture of Qt's image format (QImageReader::format:
  // "png", "jpeg"...) is served with; empty for a format the board is not
  // sent.
  static QByteArray contentTypeOf(const QByteArray& format);

  // The pictures served from now on for question (at most kMaxPictures, each
  // at most kMaxBytes; more are dropped); a picture with an empty body, over
  // the size or of a format contentTypeOf does not know is not served, and
  // the others keep their numbers.
  void setPictures(const buzz::PackQuestion& question, QList<Picture> pictures);
  // Nothing served from now on.
  void clear();
  int pictureCount() const { return static_cast<int>(pictures_.size()); }

  static bool serves(const QByteArray& path) { return path.startsWith(kPrefix); }
  // The answer to a request whose path this route serves.
  Answer answer(const HttpRequest& request) const;

 private:
  static QByteArray keyOf(const buzz::PackQuestion& question);

  QByteArray key_;  // empty: nothing served
  QList<Picture> pictures_;
};

}  // namespace buzznet
