#pragma once
// The names the consent popups use for the interpreter's base classes: the
// popup container and the base of every element (itself the kind "ctrl").
#include "privacy/script/PopupElement.h"

namespace ovrilla {

using PubPopup = PopupContainer;
using PubEf = PopupEfElement;

}  // namespace ovrilla
