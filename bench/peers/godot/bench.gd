# The peer's side of bench/peers: the same work as our benchmarks, timed inside
# the engine with its microsecond clock. Run as the main loop:
#   godot3-server --audio-driver Dummy --fixed-fps 60 --disable-render-loop \
#     --path bench/peers/godot -s bench.gd -- CASE N
# and it prints one line, "peer CASE N NANOSECONDS UNIT", then quits.
#
# Per-frame cases time whole frames (the physics step, the idle step and the
# engine's own work between them), from one call of _idle to a later one: after
# WARMUP_FRAMES (or fewer, once they took MIN_USEC), for at least MIN_FRAMES and
# MIN_USEC, or a single frame that took LONG_USEC (some cases take seconds a frame).
extends SceneTree

const WARMUP_FRAMES = 10
const MIN_FRAMES = 10
const MIN_USEC = 500000
const LONG_USEC = 2000000

var case_name = ""
var n = 0
var frames = 0
var measured = 0
var t0 = 0
var started = 0
var hits = 0
var caster = null
var areas = []
var step_usec = 0
var step_ops = 0


func _initialize():
	# The engine sleeps between frames unless told not to.
	OS.low_processor_usage_mode = false
	OS.low_processor_usage_mode_sleep_usec = 0
	var args = Array(OS.get_cmdline_args())
	var at = args.find("--")
	if at < 0 or args.size() < at + 3:
		printerr("usage: ... -s bench.gd -- CASE N")
		quit(2)
		return
	case_name = args[at + 1]
	n = int(args[at + 2])
	match case_name:
		"empty_frame":
			pass
		"hookless":
			for i in range(n):
				root.add_child(Node.new())
		"on_frame":
			var script = load("res://frame_node.gd")
			for i in range(n):
				var node = Node.new()
				node.set_script(script)
				root.add_child(node)
		"pending_timers":
			for i in range(n):
				create_timer(1000.0 + i).connect("timeout", self, "hit")
		"firing_timers":
			pass  # scheduled in every frame, below
		"waiting_coroutines":
			for i in range(n):
				wait_long()
		"ticking_coroutines":
			for i in range(n):
				tick()
		"raycast":
			make_boxes(n)
			caster = load("res://ray_caster.gd").new()
			var rng = RandomNumberGenerator.new()
			rng.seed = 1
			var half = sqrt(n) * 1.5
			for i in range(1000):
				var from = Vector3(rng.randf_range(-half, half), 0.5, rng.randf_range(-half, half))
				var angle = rng.randf_range(0.0, 2.0 * PI)
				caster.origins.append(from)
				caster.ends.append(from + Vector3(cos(angle), 0.0, sin(angle)) * 20.0)
			root.add_child(caster)
		"area_overlaps":
			make_overlaps(n)
		"scene_parse", "scene_load":
			pass  # in the first frame, below
		_:
			printerr("bench.gd: no case '%s'" % case_name)
			quit(2)


func hit():
	hits += 1


func wait_long():
	yield(create_timer(1e6), "timeout")


func tick():
	while true:
		yield(self, "idle_frame")


# Boxes of 1 m on a square grid 3 m apart, as the ray-cast benchmark lays them.
func make_boxes(count):
	var side = int(ceil(sqrt(count)))
	var shape = BoxShape.new()
	shape.extents = Vector3(0.5, 0.5, 0.5)
	for i in range(count):
		var body = StaticBody.new()
		var collision = CollisionShape.new()
		collision.shape = shape
		body.add_child(collision)
		body.translation = Vector3((i % side) * 3.0 - side * 1.5, 0.5, (i / side) * 3.0 - side * 1.5)
		root.add_child(body)


# Areas of 4 x 2 x 4 m on a grid 6 m apart, and as many spheres moving along
# the rows through them, as the overlap benchmark lays them.
func make_overlaps(count):
	var side = int(ceil(sqrt(count)))
	var half = side * 3.0
	var box = BoxShape.new()
	box.extents = Vector3(2, 1, 2)
	var sphere = SphereShape.new()
	sphere.radius = 0.5
	var area_script = load("res://counting_area.gd")
	var mover_script = load("res://mover.gd")
	for i in range(count):
		var area = Area.new()
		area.set_script(area_script)
		var a_shape = CollisionShape.new()
		a_shape.shape = box
		area.add_child(a_shape)
		area.translation = Vector3((i % side) * 6.0 - half + 3.0, 1.0, (i / side) * 6.0 - half + 3.0)
		root.add_child(area)
		areas.append(area)
	for i in range(count):
		var body = KinematicBody.new()
		body.set_script(mover_script)
		body.half = half
		var b_shape = CollisionShape.new()
		b_shape.shape = sphere
		body.add_child(b_shape)
		body.translation = Vector3((i % side) * 6.0 - half + 1.0, 1.0, (i / side) * 6.0 - half + 3.0)
		root.add_child(body)


func report(nanoseconds, unit):
	print("peer %s %d %.1f %s" % [case_name, n, nanoseconds, unit])
	quit()


func _idle(_delta):
	frames += 1
	if case_name == "scene_parse" or case_name == "scene_load":
		time_scene()
		return false
	if case_name == "firing_timers":
		for i in range(n):
			create_timer(0.001 * (i % 10)).connect("timeout", self, "hit")
	if caster != null:
		# Only the casts count; the frames around them are the engine's.
		if frames == WARMUP_FRAMES:
			caster.spent_usec = 0
			caster.cast = 0
		elif frames > WARMUP_FRAMES and caster.spent_usec >= MIN_USEC:
			report(1000.0 * caster.spent_usec / caster.cast, "ray")
		return false
	var now = OS.get_ticks_usec()
	if frames == 1:
		started = now
	elif t0 == 0:
		if frames >= WARMUP_FRAMES or now - started >= MIN_USEC:
			t0 = now
			measured = 0
	else:
		measured += 1
		var spent = now - t0
		if (measured >= MIN_FRAMES and spent >= MIN_USEC) or spent >= LONG_USEC:
			if case_name == "area_overlaps":
				var events = 0
				for a in areas:
					events += a.events
				if events == 0:
					printerr("bench.gd: no area saw a body")
					quit(1)
					return false
			report(1000.0 * spent / measured, "frame")
	return false


# Reads the text scene without the resource cache (and, for scene_load, makes
# its nodes, puts them in the tree and frees them) again and again.
func time_scene():
	var count = 0
	var start = 0
	var done = 0
	while true:
		if count == 2:
			start = OS.get_ticks_usec()
			done = 0
		var packed = ResourceLoader.load("res://GamePlaykyn.tscn", "", true)
		if packed == null:
			printerr("bench.gd: cannot load GamePlaykyn.tscn")
			quit(1)
			return
		if case_name == "scene_load":
			var scene = packed.instance()
			root.add_child(scene)
			scene.free()
		count += 1
		if count > 2:
			done += 1
			if OS.get_ticks_usec() - start >= MIN_USEC and done >= MIN_FRAMES:
				break
	report(1000.0 * (OS.get_ticks_usec() - start) / done, "load")
