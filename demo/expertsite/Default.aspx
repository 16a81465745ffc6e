<!DOCTYPE html>
<html><head><meta charset="utf-8"><title>专家实战经验宝藏</title><link rel="stylesheet" href="/site.css"></head>
<body>
<div class="head"><h1>专家实战经验宝藏</h1><p>专家的交易心得与复盘</p></div>
<div class="main">
<div class="box"><h2>趋势行情中如何持仓（王专家）</h2>
<p>趋势确立之后，最难的不是入场，而是拿住仓位。建议按波段低点逐步上移止损，而不是凭感觉提前离场。</p></div>
<div class="box"><h2>波段交易的三个纪律（李专家）</h2>
<ol><li>只在关键位置附近开仓；</li><li>每笔交易的亏损不超过账户的 2%；</li><li>盈利达到预期目标时分批了结。</li></ol></div>
<div class="box"><h2>复盘：一次失败的抄底</h2>
<p>逆势抄底之前先问自己：止损放在哪里？如果答不出来，就不要开仓。</p></div>
</div></body></html>
