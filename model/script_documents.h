// The run-time descriptions of the documents that scripts see (the objects "State" and
// "DynamicUIConfiguration", and the PDF annotations the host hands out): each key is a public
// field of the same name. Registered once, before a scripter defines the classes; constructing
// any of the three registers them too.
#pragma once

namespace dral {

void RegisterScriptDocumentClasses();

}  // namespace dral
