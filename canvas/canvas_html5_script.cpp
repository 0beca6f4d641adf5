// HTML5 replay: the script library both pages carry, their start-up
// statements and the head and controls of the iOS page. Kept once here; the
// two pages differ only where IosDiffers says.
#include "canvas/canvas_html5.h"

namespace {

// Builds, as lists of text lines, the JavaScript that replays board pages in a browser, and the
// opening part of the iOS page. ScriptLibrary joins the raw string blocks in a fixed order and
// drops or swaps a few for iOS, while IosPageTop wraps the query-string reader in markup and video
// control. In the browser the start-up statements load page scripts by timer, and the drawing
// functions share the point window, the pen context and the jump time as globals. Text is split at
// each newline, so a block ending in one gets an empty last entry, which becomes the blank line
// before the next block.
QStringList Lines(const char *text) { return QString::fromUtf8(text).split(QLatin1Char('\n')); }

// clang-format off

// Canvases, contexts and the replay's globals.
const char *const kGlobals = R"js(var bgCanvas = document.getElementById("bgCanvas");
var canvas = document.getElementById("canvas");
var mdCanvas = document.getElementById("mdCanvas");
var bgContext = bgCanvas.getContext("2d");
var context = canvas.getContext("2d");
var mdContext = mdCanvas.getContext("2d");

var Xs = new Array();
var Ys = new Array();
var mp_x = new Array();
var mp_y = new Array();
var lastX = 0;
var lastY = 0;
var OldX = 0;
var OldY = 0;
var Oldnx = 0;
var Oldny = 0;
var mpn = 0;
var ataT = new Array(0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1);
var jumpTime = Number(Request("jumpTime"));
var pause = Request("pause");
var prevEraserPos = new Array();

var bt = 0;
var globalIndex = 0;
var currNote = -1;
var currNoteName = "";
var penCtx = null;
)js";

// Pen strokes: the ten-point window, the smoother and the segment drawing.
// A stroke's segments are drawn once each in the stroke's own style; a
// translucent stroke is drawn again whole over the layer as it was before it.
const char *const kStrokes = R"js(function FillMPoint(x, y) {
	for (mpn = 0; mpn < 10; mpn++) {
		mp_x[mpn] = x;
		mp_y[mpn] = y;
	}
}

function UpdateMPoint() {
	for (mpn = 0; mpn < 9; mpn++) {
		mp_x[mpn] = mp_x[mpn + 1];
		mp_y[mpn] = mp_y[mpn + 1];
	}
}

function beginStroke(ctx, x, y) {
	if (!ctx) {
		return;
	}
	ctx.beginPath();
	ctx.strokePts = [[x, y]];
	ctx.strokeBase = null;
	if (ctx.pen && ctx.pen.alpha < 1) {
		var base = document.createElement("canvas");
		base.width = ctx.canvas.width;
		base.height = ctx.canvas.height;
		base.getContext("2d").drawImage(ctx.canvas, 0, 0);
		ctx.strokeBase = base;
	}
}

function dp(x, y) {
	OldX = x;
	OldY = y;
	Oldnx = x;
	Oldny = y;
	lastX = x;
	lastY = y;
	FillMPoint(x, y);
	beginStroke(penCtx, x, y);
}

function mp(ctx, X, Y, resultMovePenX, resultMovePenY) {
	resultMovePenX.length = 0;
	resultMovePenY.length = 0;
	mp_x[mpn] = X;
	mp_y[mpn] = Y;
	var s = calcSpline();
	UpdateMPoint();
	var dX = s[0] - Oldnx;
	var dY = s[1] - Oldny;
	var Step = Math.max(Math.abs(dX), Math.abs(dY)) + 0.000001;
	var nx = Oldnx;
	var ny = Oldny;
	for (var k = 0; k < Step; k++) {
		nx = Oldnx + dX / Step * k;
		ny = Oldny + dY / Step * k;
		resultMovePenX[k] = nx;
		resultMovePenY[k] = ny;
	}
	if (Step < 0.60) {
		Oldnx = s[0];
		Oldny = s[1];
	} else {
		Oldnx = nx;
		Oldny = ny;
	}
	OldX = X;
	OldY = Y;
	drawFreeLine(ctx, 1, 0, resultMovePenX, resultMovePenY);
}

function UpPen(ctx, x, y) {
	ctx.closePath();
	ctx.strokeBase = null;
	ctx.strokePts = null;
}

function calcSpline() {
	var ataK = 10;
	var ataN = 9;
	var T = 0.80;
	var N = new Array();
	for (var j = 0; j < ataT.length - 1; j++) {
		N[j] = (ataT[j] <= T && T < ataT[j + 1]) ? 1 : 0;
	}
	for (var m = 2; m <= ataK; m++) {
		for (var j = 0; j + m < ataT.length; j++) {
			var left = 0;
			var right = 0;
			var d1 = ataT[j + m - 1] - ataT[j];
			var d2 = ataT[j + m] - ataT[j + 1];
			if (d1 != 0) {
				left = (T - ataT[j]) * N[j] / d1;
			}
			if (d2 != 0) {
				right = (ataT[j + m] - T) * N[j + 1] / d2;
			}
			N[j] = left + right;
		}
	}
	var x = 0;
	var y = 0;
	for (var i = 0; i <= ataN; i++) {
		x += N[i] * mp_x[i];
		y += N[i] * mp_y[i];
	}
	return [x, y];
}

function applyPen(ctx) {
	var pen = ctx.pen;
	if (pen) {
		ctx.lineJoin = pen.join;
		ctx.lineCap = pen.cap;
		ctx.globalAlpha = pen.alpha;
		ctx.lineWidth = pen.width;
		ctx.strokeStyle = pen.color;
	}
}

function setCanvas(ctx, noteIndex, alpha, joinType, capType, penWidth, color) {
	ctx.pen = { alpha: Number(alpha), join: joinType, cap: capType, width: Number(penWidth), color: color };
	ctx.lineJoin = joinType;
	ctx.lineCap = capType;
	ctx.lineWidth = Number(penWidth);
	ctx.strokeStyle = color;
	penCtx = ctx;
}

function distanceOfTwoPoints(x1, y1, x2, y2) {
	return Math.sqrt((x2 - x1) * (x2 - x1) + (y2 - y1) * (y2 - y1));
}

function drawFreeLine(ctx, noteIndex, angle, x, y) {
	var from = [lastX, lastY];
	var seg = new Array();
	for (var i = 0; i < x.length; i++) {
		var px = Math.ceil(x[i]);
		var py = Math.ceil(y[i]);
		if (Math.sqrt((px - lastX) * (px - lastX) + (py - lastY) * (py - lastY)) < 10) {
			seg.push([px, py]);
			lastX = px;
			lastY = py;
		}
	}
	if (!ctx.strokePts) {
		ctx.strokePts = [from];
	}
	var pts = ctx.strokePts;
	for (var i = 0; i < seg.length; i++) {
		pts.push(seg[i]);
	}
	ctx.save();
	if (ctx.strokeBase) {
		ctx.globalAlpha = 1;
		ctx.globalCompositeOperation = "copy";
		ctx.drawImage(ctx.strokeBase, 0, 0);
		ctx.globalCompositeOperation = "source-over";
	} else {
		pts = [from].concat(seg);
	}
	applyPen(ctx);
	ctx.beginPath();
	ctx.moveTo(pts[0][0], pts[0][1]);
	for (var i = 1; i < pts.length; i++) {
		ctx.lineTo(pts[i][0], pts[i][1]);
	}
	ctx.stroke();
	ctx.restore();
}

function drawBrush(ctx, noteIndex, w, x, y) {
}
)js";

// The eraser and the pictures. Pictures of one layer are drawn in the order
// they were asked for, each once loaded, so a page picture never covers an
// inserted picture asked for after it.
const char *const kPictures = R"js(function doEraser(ctx, noteIndex, X, Y, ew) {
	var x1 = Math.round(X);
	var y1 = Math.round(Y);
	var x = prevEraserPos.length > 1 ? Math.round(prevEraserPos[0]) : x1;
	var y = prevEraserPos.length > 1 ? Math.round(prevEraserPos[1]) : y1;
	var dx = Math.abs(x1 - x);
	var dy = Math.abs(y1 - y);
	var sx = x < x1 ? 1 : -1;
	var sy = y < y1 ? 1 : -1;
	var err = dx - dy;
	while (true) {
		ctx.clearRect(Math.round(x - ew / 2), Math.round(y - ew / 2), ew, ew);
		if (x == x1 && y == y1) {
			break;
		}
		var e2 = 2 * err;
		if (e2 > -dy) {
			err -= dy;
			x += sx;
		}
		if (e2 < dx) {
			err += dx;
			y += sy;
		}
	}
	prevEraserPos[0] = X;
	prevEraserPos[1] = Y;
}

function queueImage(ctx, imgName, draw) {
	var img = new Image();
	var loaded = new Promise(function (resolve) {
		img.onload = function () { resolve(img); };
		img.onerror = function () { resolve(null); };
	});
	img.src = imgName;
	ctx.imageChain = (ctx.imageChain || Promise.resolve()).then(function () {
		return loaded;
	}).then(function (ready) {
		try {
			draw(ready);
		} catch (e) {
		}
	});
}

function changeNote(ctx, noteIndex, imgName) {
	currNote = noteIndex;
	currNoteName = imgName;
	context.clearRect(0, 0, canvas.width, canvas.height);
	queueImage(ctx, imgName, function (img) {
		ctx.clearRect(0, 0, ctx.canvas.width, ctx.canvas.height);
		if (img) {
			ctx.drawImage(img, 0, 0);
		}
	});
}

function drawImage(ctx, noteIndex, angle, x, y, w, h, imgName) {
	queueImage(ctx, imgName, function (img) {
		if (!img) {
			return;
		}
		ctx.save();
		if (angle != 0) {
			ctx.translate(x + w / 2, y + h / 2);
			ctx.rotate(angle * Math.PI / 180);
			ctx.translate(-(x + w / 2), -(y + h / 2));
		}
		ctx.drawImage(img, x, y, w, h);
		ctx.restore();
	});
}
)js";

// Figures.
const char *const kShapes = R"js(function drawRect(ctx, isFill, x, y, w, h) {
	if (isFill == 1) {
		ctx.fillRect(x, y, w, h);
	} else {
		ctx.strokeRect(x, y, w, h);
	}
}

function drawEllipse(ctx, isFill, x, y, w, h) {
	var kappa = .5522848;
	var ox = (w / 2) * kappa;
	var oy = (h / 2) * kappa;
	var xe = x + w;
	var ye = y + h;
	var xm = x + w / 2;
	var ym = y + h / 2;
	ctx.beginPath();
	ctx.moveTo(x, ym);
	ctx.bezierCurveTo(x, ym - oy, xm - ox, y, xm, y);
	ctx.bezierCurveTo(xm + ox, y, xe, ym - oy, xe, ym);
	ctx.bezierCurveTo(xe, ym + oy, xm + ox, ye, xm, ye);
	ctx.bezierCurveTo(xm - ox, ye, x, ym + oy, x, ym);
	ctx.closePath();
	if (isFill == 1) {
		ctx.fill();
	} else {
		ctx.stroke();
	}
}

function drawLine(ctx, xArr, yArr) {
	ctx.beginPath();
	ctx.moveTo(xArr[0], yArr[0]);
	ctx.lineTo(xArr[1], yArr[1]);
	ctx.closePath();
	ctx.stroke();
}

function drawArrow(ctx, xArr, yArr) {
	ctx.beginPath();
	ctx.moveTo(xArr[0], yArr[0]);
	ctx.lineTo(xArr[1], yArr[1]);
	ctx.stroke();
	ctx.beginPath();
	ctx.moveTo(xArr[2], yArr[2]);
	ctx.lineTo(xArr[1], yArr[1]);
	ctx.lineTo(xArr[3], yArr[3]);
	ctx.stroke();
	if (xArr.length > 5 && xArr[4] != 0) {
		ctx.beginPath();
		ctx.moveTo(xArr[4], yArr[4]);
		ctx.lineTo(xArr[0], yArr[0]);
		ctx.lineTo(xArr[5], yArr[5]);
		ctx.stroke();
	}
}

function drawShape(ctx, noteIndex, type, angle, alpha, isFill, penWidth, color, x, y, w, h, xArr, yArr) {
	//if (currNote != noteIndex) { return; }
	ctx.save();
	ctx.lineJoin = "round";
	ctx.lineCap = "round";
	ctx.globalAlpha = alpha;
	ctx.lineWidth = penWidth;
	ctx.strokeStyle = color;
	ctx.fillStyle = color;
	if (angle != 0) {
		ctx.translate(x + w / 2, y + h / 2);
		ctx.rotate(angle * Math.PI / 180);
		ctx.translate(-(x + w / 2), -(y + h / 2));
	}
	if (type == "rect") {
		drawRect(ctx, isFill, x, y, w, h);
	} else if (type == "ellipse") {
		drawEllipse(ctx, isFill, x, y, w, h);
	} else if (type == "line") {
		drawLine(ctx, xArr, yArr);
	} else if (type == "arrow") {
		drawArrow(ctx, xArr, yArr);
	}
	ctx.restore();
}
)js";

// Looks up a query parameter without regard to case and takes the first match, so
// "?jumpTime=7000&pause=false" gives "7000" for "jumptime". A missing parameter, or one without a
// value, gives "", which Number() turns into 0. A plus sign becomes a space before decoding, and a
// value with a malformed percent sequence comes back undecoded, because an exception here would
// stop the globals from being set up.
const char *const kRequest = R"js(function Request(valuename) {
	var search = window.location.search;
	if (!search || search.length < 2) {
		return "";
	}
	var parts = search.substring(1).split("&");
	for (var i = 0; i < parts.length; i++) {
		var pair = parts[i].split("=");
		if (pair[0].toLowerCase() == String(valuename).toLowerCase()) {
			var value = pair.length > 1 ? pair[1] : "";
			try {
				return decodeURIComponent(value.replace(/\+/g, " "));
			} catch (e) {
				return value;
			}
		}
	}
	return "";
}
)js";

// Loading the visit scripts, in the order they were asked for.
const char *const kLoading = R"js(function addScript(page) {
	if (page === undefined) {
		return;
	}
	var s = document.createElement("script");
	s.async = false;
	s.src = page;
	document.getElementsByTagName("head")[0].appendChild(s);
}

function include() {
	if (noteChangeTime.length == 0) {
		noteChangeTime[0] = 0;
	}
	bt = noteChangeTime[globalIndex];
	addScript(noteChangePage[globalIndex]);
	globalIndex++;
}

function include2(page, time) {
	bt = time;
	addScript(page);
}

function calcTime(playTime) {
	if (pause == "false") {
		return playTime;
	}
	return playTime <= 0 ? playTime : 86400000;
}

function loadJumpTimeNote(noteIndex) {
	if (pause == "false") {
		globalIndex = noteIndex + 1;
		include2(noteChangePage[noteIndex], jumpTime);
		for (var i = noteIndex + 1; i < noteChangeTime.length; i++) {
			setTimeout("include()", calcTime(noteChangeTime[i] - jumpTime));
		}
	} else {
		bt = jumpTime;
		addScript(noteChangePage[noteIndex]);
	}
}
)js";

// Passes the time on to a surrounding app and leaves the page's own video alone. Android is tested
// first and needs the HybridApp object, so a plain Android browser does nothing; an iPhone or iPad
// gets a navigation that carries the time in its address. Any other browser falls through both
// tests.
const char *const kSyncDesktop = R"js(function syncMedia(time) {
	var agent = navigator.userAgent.toLowerCase();
	if (agent.indexOf("android") > -1) {
		if (typeof HybridApp != "undefined") {
			HybridApp.setMessage(time);
		}
	} else if (agent.indexOf("iphone") > -1 || agent.indexOf("ipad") > -1) {
		window.location = "vidtime://" + time;
	}
}
)js";

// Keeps the page's first video element near the replay. Times up to jumpTime are ignored, so what
// was drawn before the jump point does not move the video. For time 20000 the target is 20 s: a
// position from 19.9 to 21.7 is left alone, anything else is set to 21.3. That value must stay
// inside the accepted range, or every call would seek again. The one-millisecond timer lets the
// calling script carry on before the video is touched.
const char *const kSyncIos = R"js(function syncMedia(time) {
	if (time > jumpTime) {
		setTimeout(function () {
			var v = document.getElementsByTagName("video")[0];
			if (!v) {
				return;
			}
			var target = time / 1000;
			if (v.currentTime > target + 1.7 || v.currentTime < target - 0.1) {
				try {
					v.currentTime = target + 1.3;
				} catch (e) {
				}
			}
		}, 1);
	}
}
)js";

// Needs noteChangeTime and noteChangePage defined before it runs, with the times ascending, since
// the last entry not later than jumpTime wins. With times 0, 5000 and 12000, a jump to 7000 and
// pause "false", startNote is 1: its script loads at once with bt 7000, globalIndex becomes 2, and
// entry 2 follows after 5000 ms. Without a jump each entry gets its own timer. include() takes no
// index and advances globalIndex itself, so the timers have to fire in the order of the entries.
const char *const kStartUp = R"js(if (jumpTime > 0) {
	var startNote = 0;
	for (var i = 0; i < noteChangeTime.length; i++) {
		if (noteChangeTime[i] <= jumpTime) {
			startNote = i;
		}
	}
	loadJumpTimeNote(startNote);
} else {
	globalIndex = 0;
	for (var i = 0; i < noteChangeTime.length; i++) {
		setTimeout("include()", calcTime(noteChangeTime[i] - jumpTime));
	}
})js";

// The iOS page up to its replay block. The four root-relative resources
// come from the hosting server; the page runs without them.
const char *const kIosTop = R"js(<!DOCTYPE html>
<html>
<head>
<meta name="viewport" http-equiv="Content-Type" content = "text/html; charset=utf-8"/>
<style type="text/css">
body { background-color: #000000; margin: 0px; }
#toolbar { position: fixed; left: 0px; top: 0px; width: 100%; height: 44px; color: #FFFFFF; }
#toolbar h1 { margin: 0px; font-size: 18px; line-height: 44px; text-align: center; }
#back { position: absolute; left: 8px; top: 12px; }
#controls { position: fixed; left: 0px; top: 335px; width: 380px; color: #FFFFFF; }
</style>
<title></title>
<link rel="stylesheet" href="/range.css" type="text/css"/>
<script type="text/javascript">
function initSliders() {
	var inputs = document.getElementsByTagName("input");
	for (var i = 0; i < inputs.length; i++) {
		if (inputs[i].getAttribute("type") == "range") {
			inputs[i].className += " slider";
		}
	}
}
function ios_return() {
	window.location = "toApp:relationButton:ios_button";
}
window.addEventListener("load", initSliders);
</script>
<script type="text/javascript" src="/h5utils.js"></script>
<script type="text/javascript">
var loadingMessage = "Loading the lesson...";
function imgClickHandler(imgName) {
	var index = document.getElementById("index");
	if (!index) {
		return;
	}
	var v = document.createElement("video");
	v.src = "$Video.mp4";
	v.width = 160;
	v.height = 120;
	v.autoplay = true;
	index.appendChild(v);
}
</script>
<script type="text/javascript" src="/jquery.min.js"></script>
<script type="text/javascript" src="/jquery.jswipe-0.1.2.js"></script>
</head>
<body>
<div id="toolbar"><h1>Lesson replay</h1><span id="back" onclick="ios_return()">Back</span></div>
<div id="index" style="position: fixed; left: 0px; top: 44px;">
<video src="$Video.mp4" height="285" width="380" autoplay webkit-playsinline></video>
</div>
<canvas id="bgCanvas" style="position: fixed; left: 382px; top: 44px; z-index: 0; pointer-events: none;" width="1280px" height="800px"> </canvas>
<canvas id="canvas" style="position: fixed; left: 382px; top: 44px; z-index: 0; pointer-events: none;" width="1280px" height="800px"> </canvas>
<canvas id="mdCanvas" style="position: fixed; left: 382px; top: 44px; z-index: 0; pointer-events: none;" width="1280px" height="800px"> </canvas>
<p id="controls"><button id="playButton" onclick="togglePlay()">Play</button> <span id="position">00:00</span> / <span id="duration">00:00</span> <input type="range" id="seekBar" min="0" max="0" value="0"/></p>
<script type="text/javascript">
document.addEventListener("DOMContentLoaded", function () {
	var b = document.getElementById("playButton");
	b.addEventListener("click", function () { b.style.backgroundColor = "#808080"; });
});
</script>
<script type="text/javascript">
function include(url) {
	var s = document.createElement("script");
	s.src = url;
	document.body.appendChild(s);
}
var video = document.getElementsByTagName("video")[0];
var positionText = document.getElementById("position");
var durationText = document.getElementById("duration");
var seekBar = document.getElementById("seekBar");
function playVideo() {
	var p = video.play();
	if (p && p.catch) {
		p.catch(function () {});
	}
}
function seekVideo(seconds) {
	try {
		video.currentTime = seconds;
	} catch (e) {
	}
}
function togglePlay() {
	if (video.ended) {
		seekVideo(0);
	}
	if (video.paused) {
		video.playbackRate = 1;
		playVideo();
	} else {
		video.playbackRate = 0.001;
		video.pause();
	}
}
)js";

// The timers run from page load, and those at 4, 7 and 12 seconds put the video where it would be
// had it played since then: with jumpTime 30000 the offset is 30, so they seek to 34, 37 and 42.
// The seek bar's maximum and value are both in milliseconds and must stay in one unit. At 75.4 s
// the bar holds 75400 and the text reads 01:15; minutes run on past 59. asTime ignores its
// argument and reads the video. The last line closes the script element that kIosTop leaves open.
const char *const kIosVideoEnd = R"js(var timesej = Request("timesej");
function startOffset() {
	return Number(Request("jumpTime")) / 1000;
}
setTimeout(playVideo, 3000);
setTimeout(function () { seekVideo(4 + startOffset()); playVideo(); }, 4000);
setTimeout(function () { seekVideo(7 + startOffset()); playVideo(); }, 7000);
setTimeout(function () { seekVideo(10); }, 10000);
setTimeout(function () { seekVideo(12 + startOffset()); playVideo(); }, 12000);
video.addEventListener("canplay", function () {
	video.muted = true;
	var ms = Math.round(video.duration * 1000);
	durationText.textContent = String(ms);
	seekBar.max = String(ms);
});
function recordPageView() {
	// no page-view service is contacted
}
recordPageView();
function asTime(t) {
	return Math.round(video.currentTime * 1000);
}
function reportDuration() {
	window.location = "vidtime://" + Math.round(video.duration * 1000);
}
var reportTimes = [25000, 18000, 15000, 12000, 10000, 7000, 4000];
for (var r = 0; r < reportTimes.length; r++) {
	setTimeout(reportDuration, reportTimes[r]);
}
setInterval(function () { window.location = "vidcur://" + asTime(0); }, 1000);
video.addEventListener("timeupdate", function () {
	var s = Math.floor(video.currentTime);
	var mm = Math.floor(s / 60);
	var ss = s % 60;
	positionText.textContent = (mm < 10 ? "0" : "") + mm + ":" + (ss < 10 ? "0" : "") + ss;
	seekBar.value = String(asTime(0));
});
</script>)js";

// clang-format on

}  // namespace

namespace scrivo::html5 {

// Both variants must define the names the start-up statements and the page scripts rely on, so iOS
// gets another syncMedia rather than none. The result has no script tags of its own.
QStringList ScriptLibrary(bool Ios)
{
    // These initialisers call Request, which the desktop library declares only further down. That
    // works because a browser hoists function declarations within one script element, so the
    // desktop lines must not be split over several elements.
    QStringList out = Lines(kGlobals);
    // setCanvas must run before dp, as dp starts the stroke on penCtx. dp fills the ten-point
    // window with the first point, and each mp adds a point, shifts the window and walks to the
    // smoothed position in steps of at most one pixel. With ten zeros followed by ones in ataT and
    // T at 0.80, calcSpline weights the ten points as a Bezier curve would at 0.80, so later
    // points count more. The tiny addition to Step prevents a division by zero when the pen rests.
    // drawFreeLine drops points ten or more pixels from the last accepted one.
    QStringList strokes = Lines(kStrokes);
    if (Ios) {
        // The search compares whole lines, so this text must equal the first line of the function
        // in kStrokes exactly; otherwise the function simply stays in. The count removed below
        // depends on its body being one line. No other function in the library calls it, as
        // drawFreeLine works out its distance inline.
        const qsizetype at = strokes.indexOf(QStringLiteral("function distanceOfTwoPoints(x1, y1, x2, y2) {"));
        if (at >= 0)
            strokes.remove(at, 4);  // the function, its body, its brace and the empty line
    }
    // doEraser clears a square at every pixel step from the previous position: from (10,10) to
    // (13,11) it visits (10,10), (11,10), (12,11) and (13,11). The ends are rounded because the
    // loop stops only on exact equality. queueImage starts loading at once but chains the drawing
    // per context; a failed load resolves to null, so later pictures still get their turn, and
    // changeNote then still clears its layer. drawShape rotates about the centre of the x, y, w, h
    // box, for lines and arrows too.
    out << strokes << Lines(kPictures) << Lines(kShapes);
    // The iOS page already has Request from IosPageTop, in an earlier script element.
    if (!Ios)
        out << Lines(kRequest);
    // The start-up statements go last because they run immediately and use the globals set above.
    // Unless pause is exactly "false", calcTime puts every entry still to come off by 86400000 ms,
    // a whole day, and a jump loads just the one page script.
    out << Lines(kLoading) << Lines(Ios ? kSyncIos : kSyncDesktop) << Lines(kStartUp);
    return out;
}

// The order is fixed: kIosTop ends inside an open script element, Request continues it and
// kIosVideoEnd calls Request straight away before closing it. $Video is still in the returned
// lines, since nothing here fills it in. The include(url) declared in this part gives way to the
// library's include() once the library runs in the same page.
QStringList IosPageTop() { return Lines(kIosTop) << Lines(kRequest) << Lines(kIosVideoEnd); }

}  // namespace scrivo::html5
