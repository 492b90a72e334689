// BibTeX under -syntax: what stands outside entries, which BibTeX reads as
// a comment, and "@comment".
#pragma once

namespace pairscan {

class Checker;

// An at sign: it may start an entry (on_at). "@comment" starts none: the
// block of braces or parentheses after it is a comment.
void on_bibtex_at_sign(Checker& checker);

}  // namespace pairscan
