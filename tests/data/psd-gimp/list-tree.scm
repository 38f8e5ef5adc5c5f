; Opens a Photoshop file in GIMP and leaves in a folder what GIMP made of it:
; tree.txt, one line per layer, top first, tab-separated: depth, name, x, y,
; width, height, opacity as the stored byte, mode, visibility, mask (none, on
; or off); and each layer's pixels, and each mask's, as PNGs named after the
; layer (name.png, name-mask.png). Layers keep their numbers: the copies have
; their image's profile. Masks are linear coverage to GIMP: their copies hold
; it in sRGB's curve. Run by the GIMP write test: (list-tree "in.psd" "folder").

(define mode-names
  (list (cons LAYER-MODE-NORMAL "normal") (cons LAYER-MODE-PASS-THROUGH "pass-through")
        (cons LAYER-MODE-DISSOLVE "dissolve") (cons LAYER-MODE-MULTIPLY "multiply")
        (cons LAYER-MODE-SCREEN "screen") (cons LAYER-MODE-OVERLAY "overlay")
        (cons LAYER-MODE-DIFFERENCE "difference") (cons LAYER-MODE-ADDITION "addition")
        (cons LAYER-MODE-SUBTRACT "subtract") (cons LAYER-MODE-DARKEN-ONLY "darken-only")
        (cons LAYER-MODE-LIGHTEN-ONLY "lighten-only") (cons LAYER-MODE-HSV-HUE "hsv-hue")
        (cons LAYER-MODE-HSV-SATURATION "hsv-saturation") (cons LAYER-MODE-HSL-COLOR "hsl-color")
        (cons LAYER-MODE-HSV-VALUE "hsv-value") (cons LAYER-MODE-DIVIDE "divide")
        (cons LAYER-MODE-DODGE "dodge") (cons LAYER-MODE-BURN "burn")
        (cons LAYER-MODE-HARDLIGHT "hardlight") (cons LAYER-MODE-SOFTLIGHT "softlight")
        (cons LAYER-MODE-GRAIN-EXTRACT "grain-extract") (cons LAYER-MODE-GRAIN-MERGE "grain-merge")
        (cons LAYER-MODE-VIVID-LIGHT "vivid-light") (cons LAYER-MODE-PIN-LIGHT "pin-light")
        (cons LAYER-MODE-LINEAR-LIGHT "linear-light") (cons LAYER-MODE-HARD-MIX "hard-mix")
        (cons LAYER-MODE-EXCLUSION "exclusion") (cons LAYER-MODE-LINEAR-BURN "linear-burn")
        (cons LAYER-MODE-LUMA-DARKEN-ONLY "luma-darken-only")
        (cons LAYER-MODE-LUMA-LIGHTEN-ONLY "luma-lighten-only")
        (cons LAYER-MODE-LUMINANCE "luminance") (cons LAYER-MODE-LCH-HUE "lch-hue")
        (cons LAYER-MODE-LCH-CHROMA "lch-chroma") (cons LAYER-MODE-LCH-COLOR "lch-color")
        (cons LAYER-MODE-LCH-LIGHTNESS "lch-lightness")))

(define (mode-name mode)
  (let ((found (assv mode mode-names)))
    (if found (cdr found) (number->string mode))))

; A layer or mask alone in an RGB image of its size, saved as PNG; a layer's
; copy has its image's profile, a mask's GIMP's sRGB.
(define (export-drawable drawable file)
  (let* ((copy (car (gimp-image-new (car (gimp-drawable-width drawable))
                                    (car (gimp-drawable-height drawable)) RGB)))
         (profile (gimp-image-get-color-profile (car (gimp-item-get-image drawable))))
         (layer (begin (if (and (> (car profile) 0) (= (car (gimp-item-is-layer drawable)) 1))
                           (gimp-image-set-color-profile copy (car profile) (cadr profile)))
                       (car (gimp-layer-new-from-drawable drawable copy)))))
    (gimp-image-insert-layer copy layer 0 0)
    (gimp-layer-set-offsets layer 0 0)
    (if (not (= (car (gimp-layer-get-mask layer)) -1))
        (gimp-layer-remove-mask layer MASK-DISCARD))
    (gimp-item-set-visible layer TRUE)
    (gimp-layer-set-opacity layer 100)
    (gimp-layer-set-mode layer LAYER-MODE-NORMAL)
    (file-png-save2 RUN-NONINTERACTIVE copy layer file file 0 9 0 0 0 0 0 0 0)
    (gimp-image-delete copy)))

(define (list-item port folder item depth)
  (let* ((offsets (gimp-drawable-offsets item))
         (mask (car (gimp-layer-get-mask item)))
         (name (car (gimp-item-get-name item)))
         (fields (list (number->string depth) name
                       (number->string (car offsets)) (number->string (cadr offsets))
                       (number->string (car (gimp-drawable-width item)))
                       (number->string (car (gimp-drawable-height item)))
                       (number->string (inexact->exact (round (* (car (gimp-layer-get-opacity item)) 2.55))))
                       (mode-name (car (gimp-layer-get-mode item)))
                       (if (= (car (gimp-item-get-visible item)) 1) "visible" "hidden")
                       (cond ((= mask -1) "none")
                             ((= (car (gimp-layer-get-apply-mask item)) 1) "on")
                             (else "off")))))
    (display (car fields) port)
    (for-each (lambda (field) (display "\t" port) (display field port)) (cdr fields))
    (newline port)
    (if (not (= mask -1))
        (export-drawable mask (string-append folder "/" name "-mask.png")))
    (if (= (car (gimp-item-is-group item)) 1)
        (for-each (lambda (child) (list-item port folder child (+ depth 1)))
                  (vector->list (cadr (gimp-item-get-children item))))
        (export-drawable item (string-append folder "/" name ".png")))))

(define (list-tree file folder)
  (let* ((image (car (gimp-file-load RUN-NONINTERACTIVE file file)))
         (port (open-output-file (string-append folder "/tree.txt"))))
    (for-each (lambda (layer) (list-item port folder layer 1))
              (vector->list (cadr (gimp-image-get-layers image))))
    (close-output-port port)
    (gimp-image-delete image)))
