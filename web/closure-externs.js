/**
 * @fileoverview The names the game's own JavaScript in the C++ (EM_ASM) calls on Module, which
 * web/pre.js defines: the closure compiler keeps them as they are written, so both sides still
 * meet. (pre.js writes every name it gives Module in quotes, which the compiler keeps too.)
 * @externs
 */

/** @const */
var VolleyRunPage = {};
/** @type {function()} */
VolleyRunPage.vrFitCanvas;
/** @type {function()} */
VolleyRunPage.vrSyncStore;
/** @type {function()} */
VolleyRunPage.vrStarted;
/** @type {function(number)} */
VolleyRunPage.vrEnded;
/** @type {function(): boolean} */
VolleyRunPage.vrIsFullscreen;
/** @type {function(boolean)} */
VolleyRunPage.vrSetFullscreen;
