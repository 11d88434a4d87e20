// Opens and closes the themes of the exported letter and video trees.
jQuery(function () {
    jQuery(".thema > .titel").on("click", function () {
        jQuery(this).parent().toggleClass("offen");
    });
});
