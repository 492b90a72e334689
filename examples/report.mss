@device(postscript)
@make(report)
@style(spacing 1.5 lines)
@begin(titlepage)
@title(Quarterly Report)
@author(The Documentation Group)
@end(titlepage)
@section(Summary)
This quarter we moved the manuals to @i[Scribe] and
checked every file for unbalanced pairs.
@begin(itemize)
Commands take their argument in one of the pairs @(@), @[@], @{@}
and @<@>; the closing mark must match the opening one.

The old @b[draft) format is gone.
@end(itemize)
@begin(quote)
"Nothing is left open," said the editor.
@end(quote)
