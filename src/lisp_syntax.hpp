// Lisp's syntax as -syntax reads it, alike in Emacs Lisp, Common Lisp and
// Scheme: block comments, strings and character literals, whose brackets
// and quotes are text. A semicolon's comment is a line comment of every
// language's kind; "#\(" needs nothing of its own, since the backslash
// escapes what follows it.
#pragma once

namespace pairscan {

class Checker;

// "#|" begins a block comment, which runs up to the "|#" that matches it:
// block comments nest.
void on_lisp_sharp_sign(Checker& checker);

// A question mark that begins a token is Emacs Lisp's character literal:
// the character after it ("?(") is no delimiter, nor is the last of an
// escape sequence with modifiers ("?\C-(", "?\^(", "?\M-\C-(").
void on_lisp_character(Checker& checker);

}  // namespace pairscan
