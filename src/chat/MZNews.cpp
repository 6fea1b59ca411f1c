/*
 * Tells the object store how a news item is kept: nine attributes and one link back to its
 * message, whose inverse is `newslist`. The Nullify rule means deleting an item only clears that
 * link.
 */
#include "chat/MZNews.h"

platform::EntityDescription MZNews::entityDescription() {
  using T = platform::AttributeType;
  return {kEntityName,
          {{"cover_attachment_id", T::Integer32, true, false, {}},
           {"data_id", T::Integer32, true, false, {}},
           {"news_group_id", T::Integer32, true, false, {}},
           {"cover_attachment_url", T::String, true, false, {}},
           {"data_type", T::String, true, false, {}},
           {"id", T::Integer32, true, false, {}},
           {"digest", T::String, true, false, {}},
           {"title", T::String, true, false, {}},
           {"url", T::String, true, false, {}}},
          {{"chat", "MZChat", false, "newslist", platform::DeleteRule::Nullify}}};
}
