#include "ResultsRoute.h"

namespace buzznet {

ResultsRoute::Answer ResultsRoute::answer(const HttpRequest& request) const {
  const QByteArray origin = request.header("origin");
  if (!origin.isEmpty() && origin != "http://" + request.header("host"))
    return {403, "Forbidden", "text/plain", "forbidden\n"};
  return {200, "OK", "application/json; charset=utf-8", json_};
}

}  // namespace buzznet
