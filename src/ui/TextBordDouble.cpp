/*
 * Keeps two label copies in step with a leader label, calling SetText only on a copy whose text
 * differs; a reference left unset is skipped.
 */
#include "ui/TextBordDouble.h"

#include "platform/ui/Graphic.h"

namespace barn {

void TextBordDouble::reflect(TypeBuilder<TextBordDouble>& type) {
  type.field("leaderText", &TextBordDouble::leaderText)
      .field("firstLeaderText", &TextBordDouble::firstLeaderText)
      .field("secondLeaderText", &TextBordDouble::secondLeaderText);
}

void TextBordDouble::onUpdate() {
  const Text* leader = leaderText.get();
  if (!leader) return;
  for (const Ref<Text>& copy : {firstLeaderText, secondLeaderText})
    if (Text* text = copy.get(); text && text->text != leader->text) text->SetText(leader->text);
}

}  // namespace barn
