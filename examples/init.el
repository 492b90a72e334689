;;; init.el --- personal settings  -*- lexical-binding: t -*-

;; Don't show the splash screen.
(setq inhibit-startup-screen t)
(setq-default indent-tabs-mode nil
              fill-column 72)

(defun my-insert-date ()
  "Insert today's date at point."
  (interactive)
  (insert (format-time-string "%Y-%m-%d"))

(add-hook 'text-mode-hook 'auto-fill-mode)
(global-set-key (kbd "C-c d") 'my-insert-date)
(global-set-key [f5] 'revert-buffer)

(dolist (mode '(lisp-mode emacs-lisp-mode scheme-mode))
  (add-hook (intern (concat (symbol-name mode) "-hook"))
            'show-paren-mode))

;;; init.el ends here
