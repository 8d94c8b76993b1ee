// The page's Full screen button on the ended screen: the canvas keeps the page's size in and
// out of full screen; then PLAY AGAIN by the centre key (Enter without a code) starts anew.
'use strict';
module.exports = async (page) => {
  const expect = (ok, what) => { if (!ok) throw new Error(what); };
  await page.waitFor(/^volley-run: ended with status 0/, 'the end of the short run', 120);
  const shown = await page.evaluate("!document.getElementById('ended').hidden && document.activeElement.id");
  expect(shown === 'play-again', `no ended screen with PLAY AGAIN focused (${shown})`);
  const size = () => page.evaluate('[canvas.clientWidth, canvas.clientHeight, canvas.width, canvas.height, innerWidth, innerHeight, Module.vrIsFullscreen()]');
  const rect = await page.evaluate("(function(){var r=document.getElementById('fullscreen').getBoundingClientRect();return [(r.left+r.width/2)/innerWidth,(r.top+r.height/2)/innerHeight];})()");
  for (const want of [true, false]) {
    await page.click(rect[0], rect[1]);
    await page.sleep(1000);
    const s = await size();
    page.log(`full screen ${want}: ${JSON.stringify(s)}`);
    expect(s[6] === want, `full screen did not turn ${want ? 'on' : 'off'}`);
    expect(s[0] > 0 && s[1] > 0 && s[2] > 0 && s[3] > 0 && s[0] === s[4] && s[1] === s[5],
      'the canvas lost its size');
  }
  await page.evaluate("document.getElementById('play-again').focus()");
  await page.key('Enter', '', 13);
  await page.waitFor(/^volley-run: first frame/, 'the game started anew', 60);
};
