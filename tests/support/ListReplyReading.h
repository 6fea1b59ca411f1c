#pragma once

#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>
#include <string>

#include "platform/foundation/JsonMapper.h"
#include "platform/foundation/JsonQuickParse.h"
#include "service/PLTorvaneService.h"

namespace mztest {

// A reply read by `reader` with its list in runs of one element on threads of their own, as a long
// list's runs are read; a reply that does not parse fails the test.
template <class T>
platform::Result<T> readInRuns(const std::shared_ptr<PLListReplyReader<T>>& reader, const std::string& text) {
  const auto tree = platform::parseJsonTextQuickly(text, *PLListReplySink(reader), {1, 4});
  if (!tree) {
    ADD_FAILURE() << "the reply does not parse: " << text;
    return platform::Error("mztest", 1, "the reply does not parse");
  }
  return reader->finish(*tree);
}

// Each answer read as a list reader reads it is what mapping the whole reply answers, errors included.
template <class T>
void expectTheWholeReplysAnswer(std::initializer_list<const platform::Result<T>*> reads, const platform::Result<T>& whole) {
  for (const auto* read : reads) {
    ASSERT_EQ(bool(*read), bool(whole)) << (whole ? read->error().describe() : whole.error().describe());
    if (!whole) {
      EXPECT_EQ(read->error().code, whole.error().code);
      EXPECT_EQ(read->error().describe(), whole.error().describe());
      continue;
    }
    EXPECT_EQ(platform::toJson(**read), platform::toJson(*whole));
  }
}

}  // namespace mztest
