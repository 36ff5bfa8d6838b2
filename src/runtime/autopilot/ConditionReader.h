#pragma once
// Reads the conditions that `expect` and `wait until` take:
//   PATH OP VALUE          (OP one of == != < <= > >=)
//   label [PATH] is LABEL  (or just: label LABEL, for the root)
//   PATH exists | PATH missing
//   sound NAME played | not played | playing | not playing
//   request TEXT | no request TEXT
// Errors are thrown as ParseError.
#include <string>
#include <vector>

#include "runtime/autopilot/Lexer.h"
#include "runtime/autopilot/Script.h"

namespace rt::autopilot {

// `text` is the condition as written, kept for failure messages.
Condition readCondition(const std::vector<Token>& tokens, std::string text);

// A literal: a number, true, false, null or "text".
rt::Value readValue(const Token& t);

// Splits unquoted words at comparison signs so "a.b==1" reads as a.b == 1.
std::vector<Token> splitOperators(const std::vector<Token>& tokens);

}  // namespace rt::autopilot
