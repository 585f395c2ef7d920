/*
 * Opens one entry of the shared link table per button, through the application services. The
 * component keeps no state; the buttons differ only in the index they pass to Open. The methods
 * are registered by name so that scene buttons can be wired to them.
 */
#include "menus/crosspromotionscript.h"

#include <string>

#include "core/WebLinks.h"
#include "platform/engine/services/AppServices.h"
#include "platform/reflect/ClassBuilder.h"
#include "platform/runtime/World.h"

namespace cb {

CB_DEFINE_COMPONENT(crosspromotionscript)

void crosspromotionscript::Describe(ClassBuilder<crosspromotionscript>& b) {
  b.Method("Button", &crosspromotionscript::Button)
      .Method("Button1", &crosspromotionscript::Button1)
      .Method("Button3", &crosspromotionscript::Button3)
      .Method("Button4", &crosspromotionscript::Button4)
      .Method("Button6", &crosspromotionscript::Button6)
      .Method("Button7", &crosspromotionscript::Button7)
      .Method("Button8", &crosspromotionscript::Button8);
}

// The argument is a position in the table, not the number in a button's name: the names skip 2 and
// 5, so Button3 passes 2 and Button8 passes 6.
void crosspromotionscript::Open(int game) {
  world().Service<AppServices>().OpenUrl(std::string(weblinks::kOtherGames[game]));
}

void crosspromotionscript::Button() { Open(0); }
void crosspromotionscript::Button1() { Open(1); }
void crosspromotionscript::Button3() { Open(2); }
void crosspromotionscript::Button4() { Open(3); }
void crosspromotionscript::Button6() { Open(4); }
void crosspromotionscript::Button7() { Open(5); }
void crosspromotionscript::Button8() { Open(6); }

}  // namespace cb
